/*
 * Holds scene requests until EndOfFrame, then replaces the world with copies made from a cached
 * template. Plain requests share one pending slot, while asynchronous ones queue and advance a
 * stage per frame. Both, like the immediate LoadNow, end in Switch, which gets its template
 * through Template.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {

SceneTemplate::SceneTemplate() = default;
// Defined here because the header only forward-declares Object, and unique_ptr needs the complete
// type to delete the roots.
SceneTemplate::~SceneTemplate() = default;
SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i] == name) return int(i);
  return -1;
}

// The last request in a frame wins; an empty name counts as no request.
void SceneManager::LoadScene(const std::string& name) { pending_ = name; }

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(build_.size())) {
    Log::Error("LoadScene: no scene with build index ", buildIndex);
    return;
  }
  pending_ = build_[buildIndex];
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  async_.push_back({name, op, 0});
  return op;
}

const SceneTemplate* SceneManager::Template(const std::string& name, std::string& error) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second.get();
  if (!reader_) {
    error = "no scene reader installed";
    return nullptr;
  }
  std::unique_ptr<SceneTemplate> t = reader_(name, error);
  if (!t) return nullptr;
  t->name = name;
  // Only successful reads are cached, so a failed scene is read again on the next request.
  return (cache_[name] = std::move(t)).get();
}

bool SceneManager::Switch(const std::string& name, std::string* error) {
  std::string err;
  const SceneTemplate* t = Template(name, err);
  if (!t) {
    Log::Error("scene '", name, "' cannot be loaded: ", err);
    if (error) *error = err;
    return false;
  }
  // The template is already in hand here, so a failed load leaves the current world untouched.
  engine_.DestroyAllNow(true);
  for (auto& m : engine_.modules_) m->OnSceneSwitch(engine_);
  active_ = name;
  engine_.InstantiateScene(t->roots);
  for (auto& fn : sceneLoaded) fn(name);
  return true;
}

bool SceneManager::LoadNow(const std::string& name, std::string* error) {
  // Otherwise an earlier queued request would replace this scene at the next frame end.
  pending_.clear();
  return Switch(name, error);
}

void SceneManager::EndOfFrame() {
  // Asynchronous loads: read in the frame after the request, switch in the one after that.
  for (std::size_t i = 0; i < async_.size();) {
    AsyncLoad& a = async_[i];
    if (a.stage == 0) {
      std::string err;
      if (!Template(a.name, err)) {
        Log::Error("scene '", a.name, "' cannot be loaded: ", err);
        a.op->isDone = true;  // done, and nothing switched
        async_.erase(async_.begin() + long(i));
        continue;
      }
      a.op->progress = 0.9f;
      a.stage = 1;
      ++i;
      continue;
    }
    // A held load keeps its place at 0.9 without blocking later entries.
    if (!a.op->allowSceneActivation) {
      ++i;
      continue;
    }
    // Copied out because the erase invalidates `a`.
    std::string name = a.name;
    auto op = a.op;
    async_.erase(async_.begin() + long(i));
    Switch(name, nullptr);
    op->progress = 1.0f;
    op->isDone = true;
    return;  // the world changed: later requests wait for the next frame
  }
  if (!pending_.empty()) {
    std::string name;
    // Emptied before switching, so a LoadScene call made during the switch survives until the next
    // frame.
    name.swap(pending_);
    Switch(name, nullptr);
  }
}

}  // namespace ks
