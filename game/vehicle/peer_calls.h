// Reaching the components of other subsystems of the game (the bus controller, the flight engine,
// the level director, the sound players, the ad coordinator) by class and member name through
// the engine's reflection, so the HUD, the steering wheel and the cameras build and are tested
// without their headers. A lookup that fails throws MissingObject naming what is missing: the
// engine catches it around the callback and logs it once, and that one behaviour ends, as a
// missing object ends any behaviour in play. Only the sound effects are best effort.
// Depends on ks_core only.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace ks {

// The registered class names of those components. Each component that reaches them holds
// its own copy, so a test can point one instance at stand-ins without touching the others.
struct PeerClasses {
  std::string bus = "Bus_Control";
  std::string flight = "EngineScript";
  std::string director = "SceneHandler";
  std::string sound = "SoundManager";
  std::string ads = "AdManager";
};

namespace peer {

// The component of class `cls` (or a class derived from it) on `o`; null when either is missing.
Component* On(const Object* o, std::string_view cls);
// The same; throws when either is missing.
Component& Need(const Object* o, std::string_view cls);

Value Get(const Component& c, std::string_view field);
bool GetBool(const Component& c, std::string_view field);
// An int or float field as a float.
float GetNumber(const Component& c, std::string_view field);
void Set(Component& c, std::string_view field, const Value& v);
// Calls an operation by name (an empty `arg` for one without an argument). An operation
// that is missing throws; one that fails inside has already been reported by the engine.
void Call(Component& c, std::string_view op, const Value& arg = {});

// Class-wide values of a registered class ("SceneHandler", "CamNum").
int GetStaticInt(std::string_view cls, std::string_view name);
void SetStatic(std::string_view cls, std::string_view name, const Value& v);
// A component held by a class-wide reference ("AdManager", "instance"); null when the class
// is not registered, has no such static, or the reference is empty.
Component* StaticComponent(std::string_view cls, std::string_view name);

// Plays `effect` on the sound player of class `soundClass` on `o`. Sound is never worth
// ending a behaviour for: without an object or a player nothing happens.
void PlayEffect(const Object* o, std::string_view soundClass, std::string_view effect);

// The first object named `name` below `root`, nearest first (inactive ones included); null
// when there is none or no root.
Object* FindBelow(const Object* root, std::string_view name);
// The same, throwing when it is missing.
Object& NeedBelow(const Object* root, std::string_view name);
// The child at `index` of `o`; throws when `o` is null or has fewer children.
Object& NeedChild(const Object* o, std::size_t index);

}  // namespace peer
}  // namespace ks
