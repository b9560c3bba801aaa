// The scene generators of the game's content, registered by name for scene files:
//   "city"         a whole city from a compact description (city_description.h, city_builder.h)
//   "city_lesson"  the driving lesson's area of the city described the same way; it goes on
//                  a root object of its own ("InstructionPlace"), which the practice zone
//                  removes when it has been used
// Also makes the engine classes the content is built from known by name (colliders,
// bodies, navigation sources and agents, the path tween).
// Part of scenes/generators; depends on engine/data, engine/physics, engine/nav, engine/anim.
#pragma once

namespace ks {

void RegisterSceneGenerators();

}  // namespace ks
