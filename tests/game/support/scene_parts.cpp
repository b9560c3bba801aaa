/*
 * Builds scene pieces either detached, through Root and Add, or straight in an engine, through
 * AddViewRigs and AddPauseScreen.
 */
#include "tests/game/support/scene_parts.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace ks::test {

Object* Add(Object* parent, const std::string& name, bool active) {
  auto o = std::make_unique<Object>(name);
  // Set before the child joins its parent, so an inactive one is not active in the scene even
  // briefly.
  o->SetActive(active);
  return parent->AddChild(std::move(o));
}

std::unique_ptr<Object> Root(const std::string& name, bool active) {
  auto o = std::make_unique<Object>(name);
  o->SetActive(active);
  return o;
}

// MarkerName(1, 2, "Start") gives "S1L2Start".
std::string MarkerName(int stage, int level, const char* what) { return Cat("S", stage, "L", level, what); }

std::shared_ptr<Prefab> LoadPrefab(Engine& engine, const std::string& name) {
  std::string error;
  std::shared_ptr<Prefab> p = engine.assets().Get<Prefab>(name, &error);
  // The failure is recorded without ending the test, so the caller goes on with null and has to
  // check for it.
  if (!p) ADD_FAILURE() << name << ": " << error;
  return p;
}

std::pair<Object*, Object*> AddViewRigs(Engine& engine) {
  Object* chase = engine.CreateObject("ChaseCam", engine.CreateObject("ChaseCamera"));
  Object* far = engine.CreateObject("FarCamera", engine.CreateObject("FarCam"));
  far->SetActive(false);
  return {chase, far};
}

Object* AddPauseScreen(Engine& engine) {
  Object* pause = engine.CreateObject("PauseCanvas");
  pause->AddComponent<Canvas>();
  pause->SetActive(false);
  return pause;
}

}  // namespace ks::test
