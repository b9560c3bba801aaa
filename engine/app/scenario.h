// Scenario files: one command per line, words separated by spaces, "quoted strings" with
// \" and \\ escapes, and # starting a comment outside quotes. Parsing checks only the shape
// of each line (known command, argument count); meaning is checked when the line runs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct ScenarioToken {
  std::string text;
  bool quoted = false;
};

struct ScenarioCommand {
  int line = 0;
  std::string verb;
  std::vector<ScenarioToken> args;
};

struct ScenarioError {
  int line = 0;
  std::string message;
};

// False with `error` set for the first malformed line.
bool ParseScenario(std::string_view text, std::vector<ScenarioCommand>& out, ScenarioError& error);

}  // namespace ks
