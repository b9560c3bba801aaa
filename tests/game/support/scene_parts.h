// Pieces for building a level scene in code: named objects, the "Positions" markers' names
// ("S<stage>L<level>Start", "...Final", "...Stop"), prefabs from the engine's assets, and the
// camera rigs and pause screen around a HUD.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/core/engine.h"

namespace ks::test {

// A child of `parent`, active or not.
Object* Add(Object* parent, const std::string& name, bool active = true);
// A scene root, active or not.
std::unique_ptr<Object> Root(const std::string& name, bool active = true);
std::string MarkerName(int stage, int level, const char* what);
// A prefab by name (scenes/prefabs with the installed engine); null, and the test failed with
// the reader's message, when it does not read.
std::shared_ptr<Prefab> LoadPrefab(Engine& engine, const std::string& name);

// The chase and far camera rigs as the level has them, each the child of a root of its own:
// "ChaseCamera/ChaseCam" shown and "FarCam/FarCamera" hidden (the view is the active rig).
// Returns the rigs, chase first.
std::pair<Object*, Object*> AddViewRigs(Engine& engine);
// The pause screen: a hidden root "PauseCanvas" with a canvas of its own.
Object* AddPauseScreen(Engine& engine);

}  // namespace ks::test
