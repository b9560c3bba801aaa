/*
 * Runs one world of objects and its frame loop. Trees enter through Enter, which links, counts,
 * indexes and attaches them before callbacks run; activation then calls Awake and OnEnable, while
 * Start waits in startQueue_ for FlushStarts. Relist keeps the per-callback lists matched to each
 * component's flags, and Frame walks those lists between the modules, scheduler and coroutines.
 * Destroy only queues work: near the frame's end the callbacks run first, then Forget cuts outside
 * references, then the memory goes. The queues hold Refs, so whatever was freed in the meantime
 * reads as null.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/clone.h"
#include "engine/core/log.h"

namespace ks {

namespace {
// One slot per thread, so Current() is null on a thread that has built no engine.
thread_local Engine* g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// Remembers the engine that was current, so engines built on one thread stack up and each gives
// the place back when it ends.
Engine::Engine() : coroutines_(*this), scenes_(*this), device_(time_) {
  previous_ = g_current;
  g_current = this;
}

// Objects go first, while the modules, scheduler and coroutines their last callbacks may reach
// still exist. Engines on one thread should end in reverse order of construction, as only the
// current one restores previous_.
Engine::~Engine() {
  DestroyAllNow(false);
  coroutines_.StopEverything();
  modules_.clear();
  if (g_current == this) g_current = previous_;
}

// ---- objects ------------------------------------------------------------------------------

Object* Engine::CreateObject(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(std::move(name));
  return Adopt(std::move(obj), parent);
}

// Returns the size of the tree, o included: a root with two children, one of them with a child of
// its own, gives 4.
std::size_t Engine::Register(Object& o) {
  names_.Add(&o);
  std::size_t n = 1;
  for (auto& c : o.children_) n += Register(*c);
  return n;
}

Object* Engine::Enter(std::unique_ptr<Object> tree, Object* parent) {
  Object* o = tree.get();
  o->SetEngineRecursive(this);
  objectCount_ += Register(*o);
  if (parent)
    parent->AddChild(std::move(tree));
  else
    AttachRoot(std::move(tree));
  o->MarkTransformDirty();
  // A root has no parent to inherit from, so it counts as standing under an active one.
  o->SetHierarchyActiveQuietly(parent ? parent->activeInHierarchy() : true);
  return o;
}

// Callbacks start only after Enter, so an Awake can already find any object of its own tree by
// name. An inactive tree enters silently.
Object* Engine::Adopt(std::unique_ptr<Object> tree, Object* parent) {
  Object* o = Enter(std::move(tree), parent);
  if (o->activeInHierarchy()) o->ActivateComponents();
  return o;
}

std::unique_ptr<Object> Engine::DetachRoot(Object* o) {
  // From the back: what is destroyed or moved is most often what was made last.
  auto rit = std::find_if(roots_.rbegin(), roots_.rend(), [&](auto& p) { return p.get() == o; });
  if (rit == roots_.rend()) return nullptr;
  // base() points one past the match: for a match at index 3 it gives 4, and prev steps back to 3.
  auto it = std::prev(rit.base());
  std::unique_ptr<Object> out = std::move(*it);
  roots_.erase(it);
  return out;
}

void Engine::AttachRoot(std::unique_ptr<Object> o) {
  // Upward walks such as ReachableByFind stop at a null parent_, so a root must not keep an old
  // one.
  o->parent_ = nullptr;
  roots_.push_back(std::move(o));
}


Object* Engine::Instantiate(const Object& original, Object* parent) {
  TreeCloner cl;
  std::unique_ptr<Object> copy = cl.Copy(original);
  cl.CopyFields();
  // Only copies of live objects get the suffix; copies of templates keep their name. Renaming
  // before Adopt lets names_ index the final name.
  if (original.inWorld()) copy->SetName(original.name() + "(Clone)");
  return Adopt(std::move(copy), parent);
}

// Places the copy before Adopt, so Awake and OnEnable already see the requested position and
// rotation.
Object* Engine::Instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent) {
  TreeCloner cl;
  std::unique_ptr<Object> copy = cl.Copy(original);
  cl.CopyFields();
  if (original.inWorld()) copy->SetName(original.name() + "(Clone)");
  if (parent) {
    Object* p = parent;
    copy->parent_ = p;  // so the world placement below is relative to the parent
    copy->SetPositionAndRotation(position, rotation);
    // The link was only borrowed for the placement; Enter makes the real one through AddChild,
    // which also takes ownership.
    copy->parent_ = nullptr;
  } else {
    copy->SetPositionAndRotation(position, rotation);
  }
  return Adopt(std::move(copy), parent);
}

void Engine::InstantiateScene(const std::vector<std::unique_ptr<Object>>& roots) {
  // One copy for the whole scene, so references between its roots point at the copies, and
  // every root is in the world before the first awake (which may look another one up).
  TreeCloner cl;
  std::vector<std::unique_ptr<Object>> copies;
  copies.reserve(roots.size());
  for (const auto& r : roots) copies.push_back(cl.Copy(*r));
  cl.CopyFields();
  // Activating one root runs game code that may free a later one; a Ref then reads null, where a
  // raw pointer would dangle.
  std::vector<Ref<Object>> entered;
  entered.reserve(copies.size());
  for (auto& c : copies) entered.emplace_back(Enter(std::move(c), nullptr));
  for (const Ref<Object>& r : entered)
    if (Object* o = r.get(); o && o->activeInHierarchy()) o->ActivateComponents();
}

void Engine::Destroy(Object* obj, float delay) {
  if (!obj || !obj->inWorld() || obj->destroyPending_) return;
  if (delay > 0) {
    delayedDestroy_.push_back({time_.timeExact() + ExactDecimal(delay), Ref<Object>(obj)});
    return;
  }
  destroyQueue_.emplace_back(obj);
}

void Engine::Destroy(Component* c) {
  if (!c || !c->inWorld() || c->destroyed_) return;
  destroyComponentQueue_.emplace_back(c);
}

void Engine::DontDestroyOnLoad(Object* obj) {
  if (!obj) return;
  // DestroyAllNow decides root by root, so keeping a child alive means marking the top of its
  // tree, which keeps the whole tree.
  obj->root()->keepAlive_ = true;
}

std::vector<Object*> Engine::roots() const {
  std::vector<Object*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_)
    if (!r->destroyPending_) out.push_back(r.get());
  return out;
}

namespace {
// Depth first, parent before children. An inactive object hides everything below it.
Object* FindActiveByName(Object* o, std::string_view name) {
  if (!o->activeInHierarchy()) return nullptr;
  if (o->name() == name) return o;
  for (std::size_t i = 0; i < o->childCount(); ++i)
    if (Object* f = FindActiveByName(o->GetChild(i), name)) return f;
  return nullptr;
}
void CollectTagged(Object* o, std::string_view tag, std::vector<Object*>& out, bool firstOnly) {
  // With firstOnly, calls made after the first match return here at once, so out never holds more
  // than one object.
  if (!o->activeInHierarchy() || (firstOnly && !out.empty())) return;
  if (o->tag() == tag) out.push_back(o);
  for (std::size_t i = 0; i < o->childCount(); ++i) CollectTagged(o->GetChild(i), tag, out, firstOnly);
}
}  // namespace

// Climbs from the object instead of descending from the roots, but applies the same tests as the
// walk in Find: every level active, and the root not being destroyed.
bool Engine::ReachableByFind(const Object& o) {
  const Object* top = &o;
  for (const Object* p = &o; p; p = p->parent_) {
    if (!p->activeInHierarchy()) return false;
    top = p;
  }
  return !top->destroyPending_;
}

// Runs once the object already carries its new name, so the old one must be passed in to find the
// entry to remove.
void Engine::ObjectRenamed(Object* o, const std::string& oldName) {
  names_.Remove(o, oldName);
  names_.Add(o);
}

Object* Engine::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    // A slash makes the argument a path, so an object whose own name contains one is not found by
    // name. The temporary string lives until FindPath has returned.
    Object* o = FindPath(nameOrPath[0] == '/' ? nameOrPath : std::string("/") + std::string(nameOrPath));
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  // The objects of that name are looked at directly; only when several of them are visible
  // does the walk below decide which one comes first in the scene.
  const std::vector<Object*>* named = names_.Find(nameOrPath);
  if (!named) return nullptr;
  Object* found = nullptr;
  int visible = 0;
  // With three objects of one name and two of them inactive, the visible one is returned without a
  // walk. A second visible one ends the loop, as the index does not tell scene order.
  for (Object* o : *named) {
    if (!ReachableByFind(*o)) continue;
    if (++visible > 1) break;
    found = o;
  }
  if (visible < 2) return found;
  for (auto& r : roots_)
    if (!r->destroyPending_)
      if (Object* f = FindActiveByName(r.get(), nameOrPath)) return f;
  return nullptr;
}

Object* Engine::FindWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& r : roots_) {
    CollectTagged(r.get(), tag, out, true);
    if (!out.empty()) return out[0];
  }
  return nullptr;
}

std::vector<Object*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& r : roots_) CollectTagged(r.get(), tag, out, false);
  return out;
}

Component* Engine::FindObjectOfType(const ClassInfo& cls, bool includeInactive) const {
  for (auto& r : roots_)
    if (Component* c = r->GetComponentInChildren(cls, includeInactive)) return c;
  return nullptr;
}

Object* Engine::FindPath(std::string_view path) const {
  while (!path.empty() && path[0] == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  // "/#1/Body" splits into first "#1" and rest "Body"; without a slash, first takes the whole text
  // and rest stays empty.
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  Object* root = nullptr;
  if (first[0] == '#') {
    // "#N" must be a whole number: "#x" or "#" names no root (not the first one).
    std::size_t idx = 0;
    auto r = std::from_chars(first.data() + 1, first.data() + first.size(), idx);
    // Trailing characters as in "#2x" leave r.ptr short of the end, and a number too big for
    // size_t sets r.ec; both give null.
    if (r.ec != std::errc{} || r.ptr != first.data() + first.size() || first.size() < 2) return nullptr;
    std::vector<Object*> rs = roots();
    // Counts from zero over roots(), which leaves out roots being destroyed, so "#1" is the second
    // remaining root.
    if (idx < rs.size()) root = rs[idx];
  } else {
    for (auto& r : roots_)
      if (!r->destroyPending_ && r->name() == first) {
        root = r.get();
        break;
      }
  }
  // A trailing slash changes nothing: "/A/" gives the root A.
  if (!root || rest.empty()) return root;
  return root->Find(rest);
}

// ---- lifecycle ------------------------------------------------------------------------------

void Engine::ReportFailure(Component* c, const char* what, const char* message) {
  uint64_t key = c ? c->seq_ : 0;
  if (!reported_.emplace(key, what).second) return;
  Log::Error(c ? c->GetClass().name : std::string("?"), ".", what, " on ",
             c && c->object_ ? c->object_->Path() : std::string("?"), " stopped: ", message);
}

void Engine::ComponentActivated(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    // Set before the call, so an activation nested inside Awake does not run it again, and an
    // Awake that throws is not retried.
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  // Awake may have disabled or destroyed the component, deactivated its object or already enabled
  // it through a nested call, so the state is tested afresh.
  if (c->enabled_ && !c->live_ && c->object_->activeInHierarchy() && !c->destroyed_) {
    c->live_ = true;
    Relist(c);
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
    // startQueued_ keeps a component that is switched off and on again before its Start from being
    // queued twice.
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      startQueue_.emplace_back(c);
    }
  }
}

void Engine::ComponentDeactivated(Component* c) {
  if (c->live_) {
    c->live_ = false;
    Relist(c);
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
  // Deactivating the object ends the component's coroutines; merely disabling the component, in
  // ComponentEnabledChanged, does not.
  coroutines_.StopAll(c);
}

void Engine::ComponentEnabledChanged(Component* c) {
  // Before Awake, or on an inactive object, only the flag changes; ComponentActivated acts on it
  // when the object becomes active.
  if (!c->object_->activeInHierarchy() || !c->awoken_ || c->destroyed_) return;
  if (c->enabled_ && !c->live_) {
    c->live_ = true;
    Relist(c);
    Guard(c, "OnEnable", [&] { c->OnEnable(); });
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      startQueue_.emplace_back(c);
    }
  } else if (!c->enabled_ && c->live_) {
    c->live_ = false;
    Relist(c);
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
}

namespace {
// A lower executionOrder goes first, and seq breaks ties: order -10 with seq 7 comes before order
// 0 with seq 3.
bool ExecutesBefore(const Component* a, const Component* b, uint64_t sa, uint64_t sb) {
  int oa = a->GetClass().executionOrder, ob = b->GetClass().executionOrder;
  return oa != ob ? oa < ob : sa < sb;
}
}  // namespace

// Must follow each change of live_, started_ or destroyed_. For a class mask of 0b101, starting
// turns listed_ from 0 to 0b101 and inserts into lists 0 and 2; disabling makes want 0 and erases
// from the same two. A repeated call finds no change and returns.
void Engine::Relist(Component* c) {
  const ClassInfo& cls = c->GetClass();
  const unsigned want = c->live_ && c->started_ && !c->destroyed_ ? cls.frameCallbacks : 0u;
  const unsigned change = want ^ c->listed_;
  if (!change) return;
  for (int i = 0; i < kFrameCallbackCount; ++i) {
    const unsigned bit = 1u << i;
    if (!(change & bit)) continue;
    if (want & bit)
      listed_[i].Insert(c, cls.executionOrder, c->seq_);
    else
      listed_[i].Erase(c, cls.executionOrder, c->seq_);
  }
  c->listed_ = want;
}

std::size_t Engine::listedFor(FrameCallback callback) const {
  // The callback is a single bit and its position is the list index: 4 gives 2. A value of 0 gives
  // the bit width of unsigned, which the range test turns into a count of 0.
  const int i = std::countr_zero(unsigned(callback));
  return i < kFrameCallbackCount ? listed_[i].size() : 0;
}

void Engine::FlushStarts() {
  while (!startQueue_.empty()) {
    std::vector<Ref<Component>> batch;
    // Components queued by a Start land in the emptied queue and form the next batch, so chains of
    // new objects are all started before the caller goes on.
    batch.swap(startQueue_);
    // Nulls must go before the sort, whose comparison dereferences each entry.
    batch.erase(std::remove(batch.begin(), batch.end(), nullptr), batch.end());
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
      return ExecutesBefore(a.get(), b.get(), a.get()->seq_, b.get()->seq_);
    });
    for (const Ref<Component>& r : batch) {
      Component* c = r.get();
      // A Start earlier in this batch may have freed this component since the nulls were removed.
      if (!c) continue;
      // Cleared even when the start is skipped, so a component disabled before its Start can be
      // queued again on its next enable.
      c->startQueued_ = false;
      if (c->destroyed_ || c->started_ || !c->live_) continue;
      c->started_ = true;
      // Listed before Start runs, so the component gets its callbacks even if Start throws; a
      // Start that disables it takes it off the lists again.
      Relist(c);
      Guard(c, "Start", [&] { c->Start(); });
    }
  }
}

template <class F> void Engine::ForEachListed(FrameCallback callback, const char* what, F&& fn) {
  // The guard wraps each component separately, so one that throws does not keep the rest of the
  // list from running.
  listed_[std::countr_zero(unsigned(callback))].ForEach([&](Component* c) { Guard(c, what, [&] { fn(c); }); });
}

void Engine::Frame(double realDelta) {
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  Time& t = time_;
  ++t.frameCount_;
  t.unscaledDeltaTime_ = realDelta;
  t.realtime_ += realDelta;
  // The cap applies before the scale: a real delta of 0.5 with a maximum of 0.1 and a scale of 2
  // gives 0.2, while unscaledDeltaTime_ stays 0.5.
  t.deltaTime_ = std::min(realDelta, t.maximumDeltaTime_) * t.timeScale_;
  t.time_ += t.deltaTime_;

  for (auto& m : modules_) m->OnFrameStart(*this);

  // Fixed steps catch up with game time; none while the time scale is 0.
  int steps = 0;
  // With fixedTime_ 1.00, a step of 0.02 and time_ 1.05, steps end at 1.02 and 1.04, and the
  // remaining 0.01 waits for a later frame. The epsilon admits a step that misses time_ only by
  // rounding.
  while (t.fixedTime_ + t.fixedDeltaTime_ <= t.time_ + kTimeEpsilon) {
    if (steps == Time::kMaxFixedStepsPerFrame) {
      t.fixedTime_ = t.time_;  // drop the backlog rather than spiral
      break;
    }
    // Repeated in each step, so a component created during the previous step has had its Start
    // before its first FixedUpdate.
    FlushStarts();
    t.fixedTime_ += t.fixedDeltaTime_;
    ++t.fixedStepCount_;
    t.inFixedStep_ = true;
    ForEachListed(kFixedUpdateCallback, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
    for (auto& m : modules_) m->OnFixedStep(*this);
    coroutines_.Resume(CoroutineRunner::Phase::FixedStep);
    t.inFixedStep_ = false;
    ++steps;
  }

  // Needed even after the loop above: a frame may have no fixed step, and the last step may have
  // queued new components.
  FlushStarts();
  ForEachListed(kUpdateCallback, "Update", [](Component* c) { c->Update(); });
  scheduler_.RunDue(t.time_);
  coroutines_.Resume(CoroutineRunner::Phase::AfterUpdate);
  ForEachListed(kLateUpdateCallback, "LateUpdate", [](Component* c) { c->LateUpdate(); });
  for (auto& m : modules_) m->OnLateFrame(*this);
  for (auto& m : modules_) m->OnRender(*this);
  ForEachListed(kOnGUICallback, "OnGUI", [](Component* c) { c->OnGUI(); });
  for (auto& m : modules_) m->OnGui(*this);
  coroutines_.Resume(CoroutineRunner::Phase::EndOfFrame);
  // Comes after rendering and the end-of-frame coroutines, so an object destroyed in Update still
  // takes part in the rest of this frame.
  ProcessDestroyQueue();
  scenes_.EndOfFrame();
  for (auto& m : modules_) m->OnFrameEnd(*this);
}

// ---- destruction ------------------------------------------------------------------------------

void Engine::ProcessDestroyQueue() {
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (it->due <= time_.timeExact() + kTimeEpsilon) {
      if (Object* o = it->obj.get()) destroyQueue_.emplace_back(o);
      it = delayedDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  // Destroy callbacks may queue more destruction: run until the queues are empty.
  for (int round = 0; round < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++round) {
    std::vector<Ref<Component>> comps;
    // Swapped out first, because the callbacks may append to the member queue while this batch is
    // walked.
    comps.swap(destroyComponentQueue_);
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(c);
    std::vector<Ref<Object>> objs;
    objs.swap(destroyQueue_);
    for (auto& r : objs)
      if (Object* o = r.get()) DestroyNow(o);
  }
}

// Order for a tree: the object's own OnDisable calls, then all of each child's callbacks, then its
// own OnDestroy calls. A child's OnDestroy therefore runs before its parent's.
void Engine::CallDestroyCallbacks(Object* obj) {
  obj->destroyPending_ = true;
  // Indexed, with the size read again each time, because a callback may add components and
  // reallocate the vector.
  for (std::size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    if (c->live_) {
      c->live_ = false;
      Relist(c);
      Guard(c, "OnDisable", [&] { c->OnDisable(); });
    }
  }
  for (std::size_t i = 0; i < obj->children_.size(); ++i) CallDestroyCallbacks(obj->children_[i].get());
  for (std::size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    // A component that never had its Awake gets no OnDestroy either.
    if (c->awoken_ && !c->destroyed_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->destroyed_ = true;
    Relist(c);
  }
  obj->activeInHierarchy_ = false;
}

// Cuts whatever could still lead to the tree once its memory is gone: scheduled calls, coroutines,
// list entries, the name index and Refs. It takes one off objectCount_ per object, undoing what
// Register added.
void Engine::Forget(Object* obj) {
  for (auto& c : obj->components_) {
    scheduler_.Cancel(c.get());
    coroutines_.StopAll(c.get());
    c->destroyed_ = true;
    Relist(c.get());
    c->Expire();
  }
  for (auto& ch : obj->children_) Forget(ch.get());
  names_.Remove(obj, obj->name());
  obj->Expire();
  --objectCount_;
}

void Engine::DestroyNow(Object* obj) {
  if (!obj->destroyPending_) CallDestroyCallbacks(obj);
  Forget(obj);
  // The owner is looked up only now, since a destroy callback may have moved the object to another
  // parent.
  std::unique_ptr<Object> owned = obj->parent_ ? obj->parent_->DetachChild(obj) : DetachRoot(obj);
  owned.reset();
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->live_) {
    c->live_ = false;
    Relist(c);
    Guard(c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_ && !c->destroyed_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  c->destroyed_ = true;
  Relist(c);
  scheduler_.Cancel(c);
  coroutines_.StopAll(c);
  c->Expire();
  // Fetched while c still exists: the erase below frees the component, and nothing may touch c
  // after it.
  Object* o = c->object_;
  auto& v = o->components_;
  v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
}

void Engine::DestroyAllNow(bool keepKeptAlive) {
  std::vector<Object*> doomed;
  for (auto& r : roots_)
    if (!(keepKeptAlive && r->keepAlive_)) doomed.push_back(r.get());
  // Callbacks run for all doomed roots before any is forgotten, so an OnDestroy can still reach
  // objects under another root.
  for (Object* o : doomed)
    if (!o->destroyPending_) CallDestroyCallbacks(o);
  // Forgotten one by one, then taken out of the roots in one pass: a scene of many roots
  // must not cost a search and a shift of the root list for each of them.
  std::unordered_set<const Object*> gone;
  for (Object* o : doomed)
    if (gone.insert(o).second) Forget(o);
  std::vector<std::unique_ptr<Object>> owned;
  for (Object* o : doomed)
    if (o->parent_) owned.push_back(o->parent_->DetachChild(o));  // moved by a destroy callback
  // Stable, because finds and "#N" paths depend on the order of the surviving roots. Those to keep
  // move to the front, the rest go into owned.
  auto keep = std::stable_partition(roots_.begin(), roots_.end(), [&](const auto& r) { return !gone.count(r.get()); });
  std::move(keep, roots_.end(), std::back_inserter(owned));
  roots_.erase(keep, roots_.end());
  // The memory is released only here, when roots_ no longer holds any moved-out entry.
  owned.clear();
  destroyQueue_.clear();
  destroyComponentQueue_.clear();
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(), [](auto& d) { return !d.obj; }),
                        delayedDestroy_.end());
}

}  // namespace ks
