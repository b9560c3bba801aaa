// Components for generated content, made by class name through the class registry and filled
// field by field through their reflection declarations. A generator thus needs no header of
// the module that owns a class: the renderer's and the game's components are added when their
// classes are registered and left out when they are not (a headless tool, a test).
// Part of scenes/generators; depends on engine/core only.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/value.h"

namespace ks::gen {

struct FieldValue {
  const char* name;
  Value value;  // an enum field also takes one of its declared names as a string
};

// Collects the first failure of a run of additions, so a generator checks once at the end.
class ComponentMaker {
public:
  // A class the content cannot do without (colliders, navigation sources, tweens): its absence
  // is an error.
  Component* Required(Object& object, std::string_view className, std::initializer_list<FieldValue> fields);
  // A class that may be missing from this program: null, and no error, when it is not
  // registered. When it is, its fields must be as given.
  Component* Optional(Object& object, std::string_view className, std::initializer_list<FieldValue> fields);
  // Sets one declared field of a component made here or elsewhere.
  bool Set(Component& component, const FieldValue& field);

  static bool Has(std::string_view className);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

private:
  Component* Make(Object& object, const ClassInfo& cls, std::initializer_list<FieldValue> fields);
  void Fail(std::string message);
  std::string error_;
};

}  // namespace ks::gen
