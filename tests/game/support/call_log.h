// The calls the recording stand-ins heard, in the order they came: the object each stand-in
// sits on, the operation, and the game time. One log for the process, so that a test can
// compare the order of calls that reached different stand-ins; a fixture that reads it
// clears it first.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace ks::fake {

struct Call {
  std::string where;  // the stand-in's object's name
  std::string op;
  double time = 0;    // game seconds
};

class CallLog {
public:
  std::vector<Call> calls;

  // `by` heard `op` now.
  void Note(const Component& by, const std::string& op);
  int Count(const std::string& where, const std::string& op) const;
  std::vector<double> Times(const std::string& where, const std::string& op) const;
  void Clear() { calls.clear(); }
};

CallLog& Calls();

}  // namespace ks::fake
