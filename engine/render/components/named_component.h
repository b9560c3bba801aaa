// Defining a component class under a registered name other than its C++ name: the scene
// classes "Camera" and "Light" are CameraComponent and LightComponent in C++, because
// ks::Camera and ks::Light are the renderer's plain descriptions of the same things.
#pragma once
#include "engine/core/reflect.h"

// In one source file, like KS_DEFINE_COMPONENT.
#define KS_DEFINE_NAMED_COMPONENT(T, Name)                                                  \
  const ::ks::ClassInfo& T::StaticClass() {                                                 \
    static const ::ks::ClassInfo& info = ::ks::detail::DefineClass<T>(Name, &Super::StaticClass()); \
    return info;                                                                            \
  }
