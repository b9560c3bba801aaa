// Calls by name from the bus controller to components of other subsystems: the sound players,
// the HUD, the level director's statics and the steering wheel. Going through the class
// registry keeps the bus buildable and testable without them. A missing object, component,
// operation or static is written to the log once per call site and otherwise ignored, so a
// scene without a sound player or HUD still drives.
// Depends on engine/core only; never caches a component between calls.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/value.h"

namespace ks {

class BusCalls {
public:
  explicit BusCalls(std::string caller) : caller_(std::move(caller)) {}

  // Calls `op` of the component of class `cls` on `obj`. False when any of them is missing or
  // the call failed.
  bool Call(Object* obj, std::string_view cls, std::string_view op, const Value& arg = {});
  // True when the operation takes an argument (false also when it is missing).
  static bool TakesArgument(Object* obj, std::string_view cls, std::string_view op);
  // A number field (int or float) of a component; empty when the component or field is missing.
  std::optional<float> Number(const Component* c, std::string_view field);
  std::optional<int> StaticInt(std::string_view cls, std::string_view name);
  bool SetStatic(std::string_view cls, std::string_view name, const Value& v);

private:
  void Report(const std::string& key, const std::string& message);

  std::string caller_;
  std::set<std::string> reported_;
};

}  // namespace ks
