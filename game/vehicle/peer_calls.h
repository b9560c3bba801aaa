// What the HUD, the steering wheel and the cameras need beyond NameLink (engine/core/by_name.h)
// to reach other subsystems and their own scene: the class names of the components they reach
// by name, and the lookups of the HUD's own scene objects.
// A missing scene object of the HUD ends that handler the way a null Ref does: MissingObject,
// which the engine logs once per component and callback, so a handler never half-switches its
// views. A missing member of another subsystem's component is NameLink's business instead: it
// logs once and the handler returns.
// Depends on ks_core only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/object.h"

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

// The first object named `name` below `root`, nearest first (inactive ones included); throws
// when it or the root is missing.
Object& NeedBelow(const Object* root, std::string_view name);
// The child at `index` of `o`; throws when `o` is null or has fewer children.
Object& NeedChild(const Object* o, std::size_t index);

}  // namespace peer
}  // namespace ks
