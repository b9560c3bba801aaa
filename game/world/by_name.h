// Reaching components of the other subsystems (the level director "SceneHandler", the bus
// controller "Bus_Control") through the class registry, so that this folder builds and is
// tested without them. Every lookup that fails throws MissingObject naming what is missing:
// the engine catches it around the callback, logs it once, and that one behaviour ends, as a
// missing object ends any behaviour in play.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace ks::by_name {

// The component of class `cls` on `obj`; throws when obj is null or has none.
Component& Need(Object* obj, std::string_view cls);
// The level director: the SceneHandler on the active object named "SceneHandler".
Component& Director(Engine& engine);

bool GetBool(const Component& c, const std::string& field);
void Set(Component& c, const std::string& field, const Value& value);
// Calls an operation that takes no argument.
void Call(Component& c, const std::string& op);

// A class-wide value of another class, e.g. StaticInt("SceneHandler", "CurrentStage").
int StaticInt(const std::string& cls, const std::string& name);

}  // namespace ks::by_name
