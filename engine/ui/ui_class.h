// Defining UI component classes: like KS_DEFINE_COMPONENT, but under a registered name of our
// choosing (the C++ class UIImage is the "Image" that scene files and animation tracks name)
// and with properties: reflected fields read and written through member functions, so that
// a value from a file, an animation track or the harness passes through the same setter that
// clamps it in code.
#pragma once
#include <string>

#include "engine/core/reflect.h"

namespace ks::ui_detail {

template <class T, class V>
FieldInfo Property(const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  return MakeProperty(name, get, set);
}

}  // namespace ks::ui_detail

// In one source file: defines T::StaticClass under the registered name `Name`; `Props` is a
// function void(ClassInfo&) adding properties, or nullptr.
#define KS_DEFINE_UI_COMPONENT(T, Name, Props)                                                   \
  const ::ks::ClassInfo& T::StaticClass() {                                                      \
    static const ::ks::ClassInfo& info = ::ks::detail::DefineClass<T>(Name, &Super::StaticClass(), Props); \
    return info;                                                                                 \
  }
