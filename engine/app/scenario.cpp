/*
 * Splits scenario text into lines, each line into words and quoted strings, and checks the first
 * word against a table of commands and argument counts. Parsing stops at the first malformed line
 * and reports it by number. Commands from the lines before it stay in the output list, so a caller
 * has to look at the return value before using the list.
 */
#include "engine/app/scenario.h"

#include <map>

namespace ks {
namespace {

// Allowed argument counts for each command (min, max).
const std::map<std::string, std::pair<int, int>, std::less<>>& Commands() {
  // Built on the first call and shared after that. The counts leave out the command word itself,
  // so {3, 5} for "teleport" accepts lines of 4 to 6 tokens.
  static const std::map<std::string, std::pair<int, int>, std::less<>> c = {
      {"language", {1, 1}},      {"clock", {2, 2}},        {"pref", {3, 3}},          {"delete-all-prefs", {0, 0}},
      {"load", {1, 1}},          {"frames", {1, 1}},       {"wait", {1, 1}},          {"wait-real", {1, 1}},
      {"press", {1, 3}},         {"release", {1, 3}},      {"click", {1, 1}},         {"drag", {3, 5}},
      {"toggle", {2, 2}},        {"slider", {2, 2}},       {"key", {1, 1}},           {"key-down", {1, 1}},
      {"key-up", {1, 1}},        {"tilt", {3, 3}},         {"gyro", {3, 3}},          {"call", {2, 3}},
      {"set", {3, 3}},           {"set-static", {2, 2}},   {"teleport", {3, 5}},      {"expect", {2, 4}},
      {"expect-pref", {3, 3}},   {"expect-static", {3, 3}}, {"expect-engine", {3, 3}}, {"expect-text", {3, 3}},
      {"expect-log", {2, 2}},    {"print", {2, 2}},        {"print-pref", {1, 1}},    {"print-static", {1, 1}},
      {"print-engine", {1, 1}},  {"screenshot", {1, 1}},
  };
  return c;
}

bool Tokenize(std::string_view line, std::vector<ScenarioToken>& out, std::string& err) {
  std::size_t i = 0;
  while (i < line.size()) {
    char ch = line[i];
    // The carriage return counts as a space, so files with CRLF line ends parse like the rest.
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++i;
      continue;
    }
    if (ch == '#') {
      // A comment, unless it starts a "#N" child index inside a path word.
      break;
    }
    ScenarioToken t;
    if (ch == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // A backslash takes the next character literally, except that \n gives a line break. As
        // the last character of a line it is kept, and the string then fails as unterminated.
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          t.text += n == 'n' ? '\n' : n;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          t.text += c;
        }
      }
      if (!closed) {
        err = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

}  // namespace

bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, ScenarioError& error) {
  out.clear();
  int lineNo = 0;
  std::size_t pos = 0;
  // The <= lets a last line without a newline through. After that line pos becomes size + 1, which
  // ends the loop.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    std::vector<ScenarioToken> toks;
    std::string err;
    if (!Tokenize(line, toks, err)) {
      error = {lineNo, err};
      return false;
    }
    if (toks.empty()) continue;
    ScenarioCommand cmd;
    cmd.line = lineNo;
    cmd.verb = toks[0].text;
    // Tested before the lookup, because the token text no longer shows its quotes and "load" in
    // quotes would match the command.
    if (toks[0].quoted) {
      error = {lineNo, "a command cannot be a quoted string"};
      return false;
    }
    auto it = Commands().find(cmd.verb);
    if (it == Commands().end()) {
      error = {lineNo, "unknown command '" + cmd.verb + "'"};
      return false;
    }
    cmd.args.assign(toks.begin() + 1, toks.end());
    int n = int(cmd.args.size());
    if (n < it->second.first || n > it->second.second) {
      error = {lineNo, "'" + cmd.verb + "' takes " +
                           (it->second.first == it->second.second
                                ? std::to_string(it->second.first)
                                : std::to_string(it->second.first) + " to " + std::to_string(it->second.second)) +
                           " arguments, got " + std::to_string(n)};
      return false;
    }
    out.push_back(std::move(cmd));
  }
  return true;
}

}  // namespace ks
