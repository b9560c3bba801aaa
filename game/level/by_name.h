// Reaching components of other subsystems by class and member name, through the engine's
// reflection, so the level director builds and is tested without their headers (the bus
// controller, the HUD, the ad coordinator, the route line, UI texts and images...).
// A miss (no object, no component, no member, a value of the wrong type) ends that one action
// and is logged once per link and key, never thrown: a missing object ends that behaviour.
// Depends on ks_core only.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace ks {

class NameLink {
public:
  explicit NameLink(std::string owner) : owner_(std::move(owner)) {}

  // The component of class `cls` (or of a class derived from it) on `o`; null when either is
  // missing. A miss is logged unless `quiet`.
  Component* Find(Object* o, std::string_view cls, bool quiet = false);
  // `o`'s child by index or by name (inactive children included), logged when missing.
  Object* Child(Object* o, std::size_t index, std::string_view what);
  Object* Child(Object* o, std::string_view name);

  // Calls an operation by name; an empty `arg` for operations without one.
  bool Call(Component* c, std::string_view op, const Value& arg = {});
  bool Set(Component* c, std::string_view field, const Value& v);
  // Writes a number into an int or float field, converting to the field's type (an int field
  // takes the value truncated toward zero).
  bool SetNumber(Component* c, std::string_view field, double x);
  std::optional<Value> Get(const Component* c, std::string_view field);
  // A number field read as a double (int or float); nullopt when missing.
  std::optional<double> GetNumber(const Component* c, std::string_view field);
  std::optional<bool> GetBool(const Component* c, std::string_view field);

  // The first component on `o` with a string field "text" (a UI label); then its text set.
  bool SetText(Object* o, const std::string& text);
  // The same for the first such component on `o` or any of its descendants, depth first.
  bool SetTextBelow(Object* o, const std::string& text);
  std::optional<std::string> GetText(Object* o);
  // The first component on `o` that declares `field`.
  Component* WithField(Object* o, std::string_view field, bool quiet = false);

  // A component held by a reflected static of a registered class ("NavigationDebuger",
  // "Instance"); null when the class, the static or its value is missing.
  Component* StaticComponent(std::string_view cls, std::string_view stat, bool quiet = false);

  // Logs `message` once per `key` for this link.
  void Miss(const std::string& key, std::string_view message);

private:
  std::string owner_;
  std::set<std::string> reported_;
};

}  // namespace ks
