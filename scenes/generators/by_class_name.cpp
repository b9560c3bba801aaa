/*
 * Resolves component classes and fields by name at run time and records what goes wrong as text.
 * Required and Optional differ only in how they treat an unregistered class; both pass a
 * registered one to Make, which adds the component and hands its fields in order to Set. A failure
 * does not block later calls, so callers read ok() when done.
 */
#include "scenes/generators/by_class_name.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ks::gen {

bool ComponentMaker::Has(std::string_view className) { return ClassRegistry::Find(std::string(className)) != nullptr; }

void ComponentMaker::Fail(std::string message) {
  // error_ is not cleared, so ok() stays false for the rest of this maker's life.
  if (error_.empty()) error_ = std::move(message);
}

Component* ComponentMaker::Required(Object& object, std::string_view className, std::initializer_list<FieldValue> fields) {
  const ClassInfo* cls = ClassRegistry::Find(std::string(className));
  if (!cls) {
    Fail(Cat("component class ", className, " is not registered (", object.Path(), ")"));
    return nullptr;
  }
  return Make(object, *cls, fields);
}

Component* ComponentMaker::Optional(Object& object, std::string_view className, std::initializer_list<FieldValue> fields) {
  const ClassInfo* cls = ClassRegistry::Find(std::string(className));
  // Null without an error means unregistered; null from Make comes with a failure reported.
  return cls ? Make(object, *cls, fields) : nullptr;
}

Component* ComponentMaker::Make(Object& object, const ClassInfo& cls, std::initializer_list<FieldValue> fields) {
  if (!cls.create) {
    Fail(Cat("component class ", cls.name, " cannot be created (", object.Path(), ")"));
    return nullptr;
  }
  Component* c = object.AddComponent(cls);
  if (!c) {
    Fail(Cat("cannot add ", cls.name, " to ", object.Path()));
    return nullptr;
  }
  // The first bad field leaves the later ones unset, yet the component stays on the object and is
  // returned: non-null does not prove success.
  for (const FieldValue& f : fields)
    if (!Set(*c, f)) break;
  return c;
}

bool ComponentMaker::Set(Component& component, const FieldValue& field) {
  const ClassInfo& cls = component.GetClass();
  const FieldInfo* info = cls.FindField(field.name);
  if (!info) {
    Fail(Cat(cls.name, " has no field '", field.name, "' (", component.gameObject()->Path(), ")"));
    return false;
  }
  Value v = field.value;
  // A name becomes its position in enumNames: of {"A", "B", "C"}, "C" is set as 2. Values that are
  // not strings go to the setter unchanged.
  if (info->type.kind == Kind::Enum) {
    if (const std::string* s = v.as<std::string>()) {
      const auto& names = info->type.enumNames;
      int index = -1;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *s) index = int(i);
      if (index < 0) {
        Fail(Cat(cls.name, ".", field.name, ": no value named '", *s, "' (", component.gameObject()->Path(), ")"));
        return false;
      }
      v = Value(index);
    }
  }
  std::string err;
  if (!info->set(static_cast<void*>(&component), v, err)) {
    Fail(Cat(cls.name, ".", field.name, ": ", err, " (", component.gameObject()->Path(), ")"));
    return false;
  }
  return true;
}

}  // namespace ks::gen
