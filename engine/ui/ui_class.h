// UI classes are defined with KS_DEFINE_COMPONENT_AS (engine/core/reflect.h) under the names
// scene files use, and add properties (fields read and written through member functions, so a
// value from a file, an animation track or the harness passes the same clamping setter).
#pragma once
#include <string>

#include "engine/core/reflect.h"

namespace ks::ui_detail {

template <class T, class V>
FieldInfo Property(const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  return MakeProperty(name, get, set);
}

}  // namespace ks::ui_detail
