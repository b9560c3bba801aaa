// The engine: one world of scene objects, its clocks, scheduled calls, timed sequences,
// scenes, assets and the modules (physics, rendering, input, audio, UI) plugged into it.
// Frame() runs one frame in the order written down in frame_order.md.
// Depends on the rest of engine/core only; modules register themselves as EngineModules.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/coroutine_runner.h"
#include "engine/core/device.h"
#include "engine/core/name_index.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"

namespace ks {

class Engine;

// A part of the engine with its own place in the frame.
class EngineModule {
public:
  virtual ~EngineModule() = default;
  virtual void OnFrameStart(Engine&) {}  // input
  virtual void OnFixedStep(Engine&) {}   // after the fixed updates: physics step and contacts
  virtual void OnLateFrame(Engine&) {}   // after late updates, before rendering (animation)
  virtual void OnRender(Engine&) {}
  virtual void OnGui(Engine&) {}
  virtual void OnFrameEnd(Engine&) {}    // after deferred destruction (audio, presenting)
  virtual void OnSceneSwitch(Engine&) {} // after a scene's objects are destroyed, before the next
};

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that is running on this thread (the most recently constructed one). Statics
  // of the game's design (a preference read, a find) reach the world through it.
  static Engine* Current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  CoroutineRunner& coroutines() { return coroutines_; }
  SceneManager& scenes() { return scenes_; }
  AssetStore& assets() { return assets_; }
  EngineSettings& settings() { return settings_; }
  Device& device() { return device_; }

  // ---- modules
  template <class M> M* module() const {
    for (auto& m : modules_)
      if (auto* p = dynamic_cast<M*>(m.get())) return p;
    return nullptr;
  }
  template <class M> M& AddModule(std::unique_ptr<M> m) {
    M& ref = *m;
    modules_.push_back(std::move(m));
    return ref;
  }

  // ---- objects
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // Copies a template or a live object (with its children and components) into the world,
  // remapping references that point inside the copied tree. Awake and enable run at once,
  // after every object of the copy is in the world and active.
  Object* Instantiate(const Object& original, Object* parent = nullptr);
  Object* Instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent = nullptr);
  Object* Instantiate(const Prefab& prefab, Object* parent = nullptr) { return Instantiate(prefab.root(), parent); }
  Object* Instantiate(const Prefab& prefab, const Vec3& p, const Quat& r, Object* parent = nullptr) {
    return Instantiate(prefab.root(), p, r, parent);
  }
  // Takes a detached tree (built by a reader) into the world.
  Object* Adopt(std::unique_ptr<Object> tree, Object* parent = nullptr);
  // Deferred to the end of the frame (or `delay` game seconds later).
  void Destroy(Object* obj, float delay = 0);
  void Destroy(Component* c);
  void DontDestroyOnLoad(Object* obj);

  std::vector<Object*> roots() const;
  // An active object by name (or "A/B" path from a root).
  Object* Find(std::string_view nameOrPath) const;
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
  Component* FindObjectOfType(const ClassInfo& cls, bool includeInactive = false) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(FindObjectOfType(T::StaticClass(), includeInactive));
  }
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Object* r : roots()) r->CollectInChildren(T::StaticClass(), includeInactive, [&](Component* c) { out.push_back(static_cast<T*>(c)); });
    return out;
  }
  // A scene path "/A/B/C" (from a root; "#N" picks the N-th child); inactive objects included.
  Object* FindPath(std::string_view path) const;
  std::size_t objectCount() const { return objectCount_; }
  // How many components the callback reaches (started, enabled on an active object, and of a
  // class that overrides it).
  std::size_t listedFor(FrameCallback callback) const;

  // ---- running
  void Frame(double realDelta);
  // Runs `fn` for a component callback: a MissingObject or other error ends that callback
  // with one log line (once per component and callback), never the game.
  template <class F> void Guard(Component* c, const char* what, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      ReportFailure(c, what, e.what());
    }
  }
  // Destroys every object now, with callbacks (the engine's end, a scene switch).
  void DestroyAllNow(bool keepKeptAlive);

  // ---- used by Object and Component
  void ComponentActivated(Component* c);
  void ComponentDeactivated(Component* c);
  void ComponentEnabledChanged(Component* c);
  void ObjectRenamed(Object* o, const std::string& oldName);
  std::unique_ptr<Object> DetachRoot(Object* o);
  void AttachRoot(std::unique_ptr<Object> o);
  uint64_t NextObjectId() { return ++lastObjectId_; }

  void ReportFailure(Component* c, const char* what, const char* message);

private:
  friend class SceneManager;
  // Puts a tree into the world with its active flags set and no callbacks run yet.
  Object* Enter(std::unique_ptr<Object> tree, Object* parent);
  // Copies a scene's roots into the world as one tree would be (see Switch in scene.cpp).
  void InstantiateScene(const std::vector<std::unique_ptr<Object>>& roots);
  void FlushStarts();
  // Puts `c` into, or takes it out of, the callback lists to match its state.
  void Relist(Component* c);
  template <class F> void ForEachListed(FrameCallback callback, const char* what, F&& fn);
  void ProcessDestroyQueue();
  void DestroyNow(Object* obj);
  void DestroyComponentNow(Component* c);
  void CallDestroyCallbacks(Object* obj);
  void Forget(Object* obj);
  // Counts and indexes by name the objects of a tree entering the world.
  std::size_t Register(Object& o);
  // True when the walk of a find by name would reach `o`: it and every object above it
  // active, under a root that is not being destroyed.
  static bool ReachableByFind(const Object& o);

  Time time_;
  Scheduler scheduler_;
  CoroutineRunner coroutines_;
  SceneManager scenes_;
  AssetStore assets_;
  EngineSettings settings_;
  Device device_;
  std::vector<std::unique_ptr<EngineModule>> modules_;

  std::vector<std::unique_ptr<Object>> roots_;
  NameIndex names_;  // every object in the world
  // Per callback, the started components that are enabled on active objects and whose class
  // overrides it, in execution order, then creation order (CallbackList keeps the order
  // through changes made while a list is walked).
  CallbackList listed_[kFrameCallbackCount];
  std::vector<Ref<Component>> startQueue_;  // a Ref: a component destroyed before its start reads null
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  struct DelayedDestroy {
    double due;
    Ref<Object> obj;
  };
  std::vector<DelayedDestroy> delayedDestroy_;
  std::set<std::pair<uint64_t, std::string>> reported_;
  uint64_t lastObjectId_ = 0;
  uint64_t lastComponentSeq_ = 0;
  std::size_t objectCount_ = 0;
  Engine* previous_ = nullptr;
};

}  // namespace ks
