// Defining UI component classes: like KS_DEFINE_COMPONENT, but under a registered name of our
// choosing (the C++ class UIImage is the "Image" that scene files and animation tracks name)
// and with properties: reflected fields read and written through member functions, so that
// a value from a file, an animation track or the harness passes through the same setter that
// clamps it in code.
#pragma once
#include <string>
#include <type_traits>

#include "engine/core/reflect.h"

namespace ks::ui_detail {

// A field backed by a getter and a setter of the class.
template <class T, class V>
FieldInfo Property(const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  FieldInfo f;
  f.name = name;
  f.type = TypeTraits<V>::Desc();
  f.get = [get](const void* self) {
    return TypeTraits<V>::To((static_cast<const T*>(static_cast<const Component*>(self))->*get)());
  };
  f.set = [set](void* self, const Value& v, std::string& err) {
    V x{};
    if (!TypeTraits<V>::From(v, x, err)) return false;
    (static_cast<T*>(static_cast<Component*>(self))->*set)(x);
    return true;
  };
  return f;
}

template <class T>
const ClassInfo& DefineClass(const char* name, const ClassInfo* base, void (*properties)(ClassInfo&)) {
  auto* ci = new ClassInfo;  // one per class, for the life of the process
  ci->name = name;
  ci->base = base;
  if (base) ci->executionOrder = base->executionOrder;
  if constexpr (!std::is_abstract_v<T>) ci->create = [] { return std::unique_ptr<Component>(new T()); };
  ClassBuilder<T> b(*ci);
  T::Reflect(b);
  if (properties) properties(*ci);
  ClassRegistry::Add(ci);
  return *ci;
}

}  // namespace ks::ui_detail

// In one source file: defines T::StaticClass under the registered name `Name`; `Props` is a
// function void(ClassInfo&) adding properties, or nullptr.
#define KS_DEFINE_UI_COMPONENT(T, Name, Props)                                                   \
  const ::ks::ClassInfo& T::StaticClass() {                                                      \
    static const ::ks::ClassInfo& info = ::ks::ui_detail::DefineClass<T>(Name, &Super::StaticClass(), Props); \
    return info;                                                                                 \
  }
