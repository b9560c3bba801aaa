/*
 * Appends each heard call with its object's name and the exact game time, then answers by
 * filtering on both object and operation.
 */
#include "tests/game/support/call_log.h"

#include "engine/core/engine.h"

namespace ks::fake {

void CallLog::Note(const Component& by, const std::string& op) {
  calls.push_back({by.object().name(), op, by.engine().time().timeExact()});
}

int CallLog::Count(const std::string& where, const std::string& op) const {
  int n = 0;
  for (const Call& c : calls) n += c.where == where && c.op == op;
  return n;
}

std::vector<double> CallLog::Times(const std::string& where, const std::string& op) const {
  std::vector<double> out;
  for (const Call& c : calls)
    if (c.where == where && c.op == op) out.push_back(c.time);
  return out;
}

CallLog& Calls() {
  // Created on first use and kept for the whole process, so entries carry over between tests until
  // cleared.
  static CallLog log;
  return log;
}

}  // namespace ks::fake
