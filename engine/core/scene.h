// Scenes: loaded by name or build index, synchronously at the end of the frame or
// asynchronously with a progress from 0 to 1. A scene's objects are read once into a
// template (by the reader that the data module installs) and copied into the world on each
// load; objects kept alive survive the switch.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"

namespace ks {

class Object;
class Engine;

struct SceneTemplate {
  std::string name;
  std::vector<std::unique_ptr<Object>> roots;
  SceneTemplate();
  ~SceneTemplate();
};

class SceneManager {
public:
  using Reader = std::function<std::unique_ptr<SceneTemplate>(const std::string& name, std::string& error)>;
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  void SetReader(Reader reader) { reader_ = std::move(reader); }
  // Scene names in build order; a scene's build index is its place in this list.
  void SetBuildList(std::vector<std::string> names) { build_ = std::move(names); }
  const std::vector<std::string>& buildList() const { return build_; }
  int BuildIndexOf(const std::string& name) const;

  // Switches at the end of this frame. An unknown or unreadable scene logs an error and the
  // current scene stays.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Switches now, outside any frame (start-up, the harness). False with `error` set on failure.
  bool LoadNow(const std::string& name, std::string* error);

  const std::string& activeScene() const { return active_; }
  int activeBuildIndex() const { return BuildIndexOf(active_); }
  // Drops cached templates so the next load reads the files again.
  void ForgetTemplates() { cache_.clear(); }

  // Called by the engine at the end of each frame.
  void EndOfFrame();
  // Runs after every switch, with the new scene's name.
  std::vector<std::function<void(const std::string&)>> sceneLoaded;

private:
  const SceneTemplate* Template(const std::string& name, std::string& error);
  bool Switch(const std::string& name, std::string* error);

  Engine& engine_;
  Reader reader_;
  std::vector<std::string> build_;
  std::map<std::string, std::unique_ptr<SceneTemplate>> cache_;
  std::string active_;
  std::string pending_;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    int stage = 0;
  };
  std::vector<AsyncLoad> async_;
};

}  // namespace ks
