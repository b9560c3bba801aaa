// NameLink: reaching the components of other modules by class and member name through the
// reflection (fields, operations and statics of ClassInfo), so a module builds and is tested
// without the headers of what it reaches.
// A miss (no object, no component, no member, a value of the wrong type, a call that fails)
// makes that one lookup answer null, false or nullopt, and is logged once per link and key.
// The caller ends that one action there; nothing is thrown.
// Depends on component.h, object.h, reflect.h and log.h. Knows no class of any game: every
// class and member name comes from the caller.
#pragma once
#include <cstddef>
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
  // `owner` starts every line this link logs.
  explicit NameLink(std::string owner) : owner_(std::move(owner)) {}

  // ---- objects and components
  // The component of class `cls` (or of a class derived from it) on `o`; null when either is
  // missing. A miss is logged unless `quiet`.
  Component* Find(Object* o, std::string_view cls, bool quiet = false);
  // `o`'s child by index (`what` names it in the log) or by name (inactive children
  // included); null and logged when missing.
  Object* Child(Object* o, std::size_t index, std::string_view what);
  Object* Child(Object* o, std::string_view name);
  // The first object named `name` below `root`, nearest first (inactive ones included); null
  // when there is none or no root. A plain search: it logs nothing.
  static Object* FindBelow(const Object* root, std::string_view name);
  // The first component on `o` that declares `field`.
  Component* WithField(Object* o, std::string_view field, bool quiet = false);

  // ---- operations
  // Calls an operation by name; an empty `arg` for operations without one. False when `c` is
  // null (its lookup has already been logged), the operation is missing or it failed.
  bool Call(Component* c, std::string_view op, const Value& arg = {});
  // The same on the component of class `cls` on `o`. Every miss of one class and operation
  // shares a key, whichever object was asked: a caller that tries several objects in turn
  // logs one line, not one per object.
  bool CallOn(Object* o, std::string_view cls, std::string_view op, const Value& arg = {});
  // True when `c` declares `op` with an argument (false also when either is missing).
  static bool TakesArgument(const Component* c, std::string_view op);

  // ---- fields
  bool Set(Component* c, std::string_view field, const Value& v);
  // Writes a number into an int or float field, converted to the field's type (an int field
  // takes the value truncated toward zero).
  bool SetNumber(Component* c, std::string_view field, double x);
  std::optional<Value> Get(const Component* c, std::string_view field);
  // An int or float field as a double.
  std::optional<double> GetNumber(const Component* c, std::string_view field);
  std::optional<bool> GetBool(const Component* c, std::string_view field);

  // ---- UI texts: the first component with a string field "text"
  // On `o` itself.
  bool SetText(Object* o, const std::string& text);
  // On `o` or any of its descendants, depth first.
  bool SetTextBelow(Object* o, const std::string& text);
  // On `o` itself; nullopt (not logged) when there is none.
  std::optional<std::string> GetText(Object* o);

  // ---- statics (class-wide values of a registered class)
  // Nullopt (logged) when the class has no such static or it holds another type.
  std::optional<int> GetStaticInt(std::string_view cls, std::string_view name);
  std::optional<bool> GetStaticBool(std::string_view cls, std::string_view name);
  std::optional<std::string> GetStaticString(std::string_view cls, std::string_view name);
  bool SetStatic(std::string_view cls, std::string_view name, const Value& v);
  // The component a static refers to: a component reference, or an object reference read as
  // that object's component of class `cls`. Null when the class, the static or its value is
  // missing; logged unless `quiet`.
  Component* StaticComponent(std::string_view cls, std::string_view name, bool quiet = false);

  // Logs `message` once per `key` for this link (for the caller's own misses too).
  void Miss(const std::string& key, std::string_view message);

private:
  template <class T> std::optional<T> GetStaticAs(std::string_view cls, std::string_view name, const char* what);  // what: "an int"
  std::string owner_;
  std::set<std::string> reported_;
};

}  // namespace ks
