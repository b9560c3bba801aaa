// Which components each frame callback reaches while components change under a walk: enabled,
// disabled, moved, deactivated, added or destroyed by another component's callback. The
// engine keeps one list per callback (callback_list.h); these tests pin the rule of
// frame_order.md through such changes, case by case and with a referee that checks every call
// of long random runs.
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "engine/core/callback_list.h"
#include "probe.h"

namespace ks::test {
namespace {

using Lines = std::vector<std::string>;

// ---- which callbacks a class overrides

class Quiet : public Component {
  KS_COMPONENT(Quiet, Component)
};
class UpdatesPrivately : public Component {
  KS_COMPONENT(UpdatesPrivately, Component)
  void Update() override {}
};
// Inherits a private override and adds protected ones.
class DrawsToo : public UpdatesPrivately {
  KS_COMPONENT(DrawsToo, UpdatesPrivately)

protected:
  void FixedUpdate() override {}
  void OnGUI() override {}
};
class StepsOnly : public Quiet {
  KS_COMPONENT(StepsOnly, Quiet)

public:
  void FixedUpdate() override {}
};
void Quiet::Reflect(ClassBuilder<Quiet>&) {}
KS_DEFINE_COMPONENT(Quiet)
void UpdatesPrivately::Reflect(ClassBuilder<UpdatesPrivately>&) {}
KS_DEFINE_COMPONENT(UpdatesPrivately)
void DrawsToo::Reflect(ClassBuilder<DrawsToo>&) {}
KS_DEFINE_COMPONENT(DrawsToo)
void StepsOnly::Reflect(ClassBuilder<StepsOnly>&) {}
KS_DEFINE_COMPONENT(StepsOnly)

TEST_F(CoreTest, EachClassIsListedForTheCallbacksItOrABaseOverrides) {
  struct Case {
    const ClassInfo& cls;
    unsigned callbacks;
  };
  const Case cases[] = {
      {Component::StaticClass(), 0},
      {Quiet::StaticClass(), 0},
      {UpdatesPrivately::StaticClass(), kUpdateCallback},
      {DrawsToo::StaticClass(), kFixedUpdateCallback | kUpdateCallback | kOnGUICallback},
      {StepsOnly::StaticClass(), kFixedUpdateCallback},
      {EarlyProbe::StaticClass(), kAllFrameCallbacks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls.name);
    EXPECT_EQ(c.cls.frameCallbacks, c.callbacks);
    if (c.cls.create) engine.CreateObject(c.cls.name)->AddComponent(c.cls);
  }
  EXPECT_EQ(engine.listedFor(kUpdateCallback), 0u) << "none has started yet";
  Frames(1);
  EXPECT_EQ(engine.listedFor(kFixedUpdateCallback), 3u);
  EXPECT_EQ(engine.listedFor(kUpdateCallback), 3u);
  EXPECT_EQ(engine.listedFor(kLateUpdateCallback), 1u);
  EXPECT_EQ(engine.listedFor(kOnGUICallback), 2u);
}

// ---- changes made by one component's update to another

struct EnableCase {
  const char* name;
  bool targetFirst;    // the target is made before the component that enables it
  bool targetStarted;  // it ran before it was disabled
  Lines frame;         // the target's callbacks in the frame it is enabled
};

class EnabledDuringUpdate : public CoreTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnabledDuringUpdate, UpdatesThisFrameOnlyWhenStartedAndStillAhead) {
  const auto& tc = GetParam();
  Probe* t = nullptr;
  Probe* a = nullptr;
  if (tc.targetFirst) t = Make("T");
  a = Make("A");
  if (!tc.targetFirst) t = Make("T");
  if (!tc.targetStarted) t->SetEnabled(false);
  Frames(2);
  t->SetEnabled(false);
  bool done = false;
  a->hooks["Update"] = [&](Probe&) {
    if (!done) t->SetEnabled(true);
    done = true;
  };
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Of("T"), tc.frame);
  journal.Clear();
  Frames(1);
  Lines next = journal.Of("T");
  if (tc.targetStarted)
    EXPECT_EQ(next, (Lines{"T.FixedUpdate", "T.Update", "T.LateUpdate", "T.OnGUI"}));
  else
    EXPECT_EQ(next, (Lines{"T.Start", "T.FixedUpdate", "T.Update", "T.LateUpdate", "T.OnGUI"}));
}

INSTANTIATE_TEST_SUITE_P(
    Core, EnabledDuringUpdate,
    ::testing::Values(
        EnableCase{"StartedAndAhead", false, true, {"T.OnEnable", "T.Update", "T.LateUpdate", "T.OnGUI"}},
        EnableCase{"StartedAndPassed", true, true, {"T.OnEnable", "T.LateUpdate", "T.OnGUI"}},
        // Start waits for the next frame's first flush, and nothing runs before it.
        EnableCase{"NeverStartedAndAhead", false, false, {"T.OnEnable"}},
        EnableCase{"NeverStartedAndPassed", true, false, {"T.OnEnable"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  std::function<void(Probe& target, Object& offstage)> stop;
  std::function<void(Probe& target)> resume;
};

class StoppedDuringUpdate : public CoreTest, public ::testing::WithParamInterface<StopCase> {};

// A (first) stops T (made after it, with a child probe and a later neighbour U) from inside
// A's update: T gets no further callback that frame, resumes in its old place when brought
// back, and is never started again.
TEST_P(StoppedDuringUpdate, GetsNoFurtherCallbackAndResumesInItsPlace) {
  const auto& tc = GetParam();
  Probe* a = Make("A");
  Object* parent = engine.CreateObject("P");
  Probe* t = Make("T", parent);
  Probe* u = Make("U");
  Object* offstage = engine.CreateObject("Offstage");
  offstage->SetActive(false);
  Frames(2);
  const std::size_t listed = engine.listedFor(kUpdateCallback);
  bool done = false;
  a->hooks["Update"] = [&](Probe&) {
    if (!done) tc.stop(*t, *offstage);
    done = true;
  };
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Of("T"), (Lines{"T.FixedUpdate", "T.OnDisable"}));
  EXPECT_EQ(journal.Only({"Update"}), (Lines{"A.Update", "U.Update"}));
  EXPECT_EQ(engine.listedFor(kUpdateCallback), listed - 1);

  tc.resume(*t);
  EXPECT_EQ(engine.listedFor(kUpdateCallback), listed);
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Only({"Update"}), (Lines{"A.Update", "T.Update", "U.Update"}));
  EXPECT_EQ(journal.Count("T.Start"), 0);
  (void)u;
}

INSTANTIATE_TEST_SUITE_P(
    Core, StoppedDuringUpdate,
    ::testing::Values(
        StopCase{"Disabled", [](Probe& t, Object&) { t.SetEnabled(false); }, [](Probe& t) { t.SetEnabled(true); }},
        StopCase{"ObjectDeactivated", [](Probe& t, Object&) { t.gameObject()->SetActive(false); },
                 [](Probe& t) { t.gameObject()->SetActive(true); }},
        StopCase{"ParentDeactivated", [](Probe& t, Object&) { t.gameObject()->parent()->SetActive(false); },
                 [](Probe& t) { t.gameObject()->parent()->SetActive(true); }},
        StopCase{"MovedUnderAnInactiveParent", [](Probe& t, Object& offstage) { t.gameObject()->SetParent(&offstage); },
                 [](Probe& t) { t.gameObject()->SetParent(nullptr); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Destruction waits for the end of the frame: the rest of the frame still reaches the
// component, no later frame does, and no list keeps it.
TEST_F(CoreTest, DestroyedDuringUpdateIsReachedForTheRestOfTheFrameThenNever) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Probe&)> destroy;
  };
  const Case cases[] = {
      {"Object", [](Engine& e, Probe& t) { e.Destroy(t.gameObject()); }},
      {"Component", [](Engine& e, Probe& t) { e.Destroy(&t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe* a = Make("A");
    Probe* t = Make("T");
    Frames(1);
    bool done = false;
    a->hooks["Update"] = [&](Probe& self) {
      if (!done) c.destroy(self.engine(), *t);
      done = true;
    };
    journal.Clear();
    Frames(1);
    EXPECT_EQ(journal.Of("T"), (Lines{"T.FixedUpdate", "T.Update", "T.LateUpdate", "T.OnGUI", "T.OnDisable", "T.OnDestroy"}));
    EXPECT_EQ(engine.listedFor(kUpdateCallback), 1u);
    journal.Clear();
    Frames(2);
    EXPECT_EQ(journal.Of("T"), Lines{});
    engine.DestroyAllNow(false);
    EXPECT_EQ(engine.listedFor(kUpdateCallback), 0u);
    journal.Clear();
  }
}

// ---- the list on its own

// Walks with changes made during them (and walks nested in them), checked against a sorted
// map: each call must be the first listed entry after the previous call, and a walk ends
// only when no listed entry is left after its last call.
TEST(CallbackList, WalksInPlaceOrderThroughChangesMadeDuringTheWalk) {
  using Key = std::pair<int, uint64_t>;
  struct Round {
    int between;  // changes between walks
    int during;   // per call, one in `during` calls changes something
  };
  const Round rounds[] = {{0, 0}, {5, 3}, {40, 2}, {400, 50}, {2, 1}, {60, 0}, {0, 4}};
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    constexpr int kPool = 700;
    std::vector<std::unique_ptr<Other>> pool;  // components never put in a world
    std::map<Component*, Key> keys;
    for (int i = 0; i < kPool; ++i) {
      pool.push_back(std::make_unique<Other>());
      keys[pool.back().get()] = Key{(i % 3) * 10 - 10, uint64_t(i + 1)};
    }
    CallbackList list;
    std::map<Key, Component*> model;
    auto toggle = [&] {
      Component* c = pool[rng() % kPool].get();
      const Key k = keys[c];
      if (model.erase(k)) {
        list.Erase(c, k.first, k.second);
      } else {
        model[k] = c;
        list.Insert(c, k.first, k.second);
      }
    };
    int failures = 0;
    // One walk; `depth` limits nesting.
    std::function<void(int, int)> walk = [&](int during, int depth) {
      bool started = false;
      Key last{};
      list.ForEach([&](Component* c) {
        auto next = started ? model.upper_bound(last) : model.begin();
        if ((next == model.end() || next->second != c) && ++failures < 10) ADD_FAILURE() << "call out of place";
        started = true;
        last = keys[c];
        if (during && rng() % unsigned(during) == 0) toggle();
        if (depth > 0 && rng() % 97 == 0) walk(during, depth - 1);
      });
      auto after = started ? model.upper_bound(last) : model.begin();
      if (after != model.end() && ++failures < 10) ADD_FAILURE() << "walk ended with an entry left after its last call";
    };
    for (int repeat = 0; repeat < 3; ++repeat)
      for (const Round& r : rounds) {
        for (int i = 0; i < r.between; ++i) toggle();
        walk(r.during, 2);
        EXPECT_EQ(list.size(), model.size());
        for (auto& [k, c] : model)
          if (!list.Contains(c, k.first, k.second) && ++failures < 10) ADD_FAILURE() << "listed entry not found";
      }
  }
}

// ---- a referee for random runs

// A component whose frame callbacks are checked by the referee; the subclasses differ in
// execution order and in which callbacks they override.
class Player : public Component {
  KS_COMPONENT(Player, Component)

public:
  int number = 0;  // creation number: with the execution order, its place in a walk
  bool started = false;
  virtual unsigned overrides() const { return 0; }  // written out by hand, not read from the class
  void Start() override { started = true; }

protected:
  void Called(FrameCallback cb);
};
class AllPlayer : public Player {
  KS_COMPONENT(AllPlayer, Player)

public:
  unsigned overrides() const override { return kAllFrameCallbacks; }
  void FixedUpdate() override { Called(kFixedUpdateCallback); }
  void Update() override { Called(kUpdateCallback); }
  void LateUpdate() override { Called(kLateUpdateCallback); }
  void OnGUI() override { Called(kOnGUICallback); }
};
class EarlyPlayer : public AllPlayer {
  KS_COMPONENT(EarlyPlayer, AllPlayer)
};
class LatePlayer : public AllPlayer {
  KS_COMPONENT(LatePlayer, AllPlayer)
};
class UpdatePlayer : public Player {
  KS_COMPONENT(UpdatePlayer, Player)

public:
  unsigned overrides() const override { return kUpdateCallback; }
  void Update() override { Called(kUpdateCallback); }
};
class DrawPlayer : public Player {
  KS_COMPONENT(DrawPlayer, Player)

public:
  unsigned overrides() const override { return kLateUpdateCallback | kOnGUICallback; }
  void LateUpdate() override { Called(kLateUpdateCallback); }
  void OnGUI() override { Called(kOnGUICallback); }
};
// First and last in every walk: they open and close the referee's view of it.
class Opener : public Component {
  KS_COMPONENT(Opener, Component)

public:
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnGUI() override;
};
class Closer : public Component {
  KS_COMPONENT(Closer, Component)

public:
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnGUI() override;
};

void Player::Reflect(ClassBuilder<Player>&) {}
KS_DEFINE_COMPONENT(Player)
void AllPlayer::Reflect(ClassBuilder<AllPlayer>&) {}
KS_DEFINE_COMPONENT(AllPlayer)
void EarlyPlayer::Reflect(ClassBuilder<EarlyPlayer>& c) { c.Order(-50); }
KS_DEFINE_COMPONENT(EarlyPlayer)
void LatePlayer::Reflect(ClassBuilder<LatePlayer>& c) { c.Order(50); }
KS_DEFINE_COMPONENT(LatePlayer)
void UpdatePlayer::Reflect(ClassBuilder<UpdatePlayer>&) {}
KS_DEFINE_COMPONENT(UpdatePlayer)
void DrawPlayer::Reflect(ClassBuilder<DrawPlayer>& c) { c.Order(20); }
KS_DEFINE_COMPONENT(DrawPlayer)
void Opener::Reflect(ClassBuilder<Opener>& c) { c.Order(INT_MIN); }
KS_DEFINE_COMPONENT(Opener)
void Closer::Reflect(ClassBuilder<Closer>& c) { c.Order(INT_MAX); }
KS_DEFINE_COMPONENT(Closer)

// Watches every walk: a player is called when the walk reaches its place and it is due then
// (started, enabled on an active object, overriding the callback), in place order, at most
// once; a player passed over must not have been due when it was passed. Between calls the
// referee changes the world at random, as game code would from its callbacks.
class Referee {
public:
  using Key = std::pair<int, int>;  // execution order, creation number
  static Referee* current;

  Referee(Engine& engine, unsigned seed) : engine_(engine), rng_(seed) { current = this; }
  ~Referee() { current = nullptr; }

  void Open(FrameCallback cb) {
    if (walking_) Fail("a walk opened inside another");
    walking_ = true;
    callback_ = cb;
    last_ = {INT_MIN, 0};
  }
  void Close(FrameCallback cb) {
    if (!walking_ || cb != callback_) Fail("a walk closed that was not open");
    PassedOver({INT_MAX, INT_MAX});
    walking_ = false;
  }
  void Called(Player& p, FrameCallback cb) {
    ++calls_;
    if (!walking_ || cb != callback_) return Fail("called outside its walk");
    const Key k = KeyOf(p);
    if (!(last_ < k)) Fail("called out of order or twice");
    if (!Due(p, cb)) Fail("called while not due");
    PassedOver(k);
    last_ = k;
    if (rng_() % 5 == 0) Act();
  }

  // Some players on a few trees of objects.
  void Populate(int objects) {
    for (int i = 0; i < objects; ++i) {
      Object* parent = objects_.empty() || rng_() % 3 == 0 ? nullptr : objects_[rng_() % objects_.size()].get();
      Object* o = engine_.CreateObject("O" + std::to_string(objects_.size()), parent);
      objects_.emplace_back(o);
      for (unsigned n = 1 + rng_() % 2; n > 0; --n) AddPlayer(o);
    }
  }

  // One random change to the world.
  void Act() {
    Prune();
    if (objects_.empty() || players_.empty()) return;
    Player* p = players_[rng_() % players_.size()].get();
    Object* o = objects_[rng_() % objects_.size()].get();
    switch (rng_() % 9) {
      case 0:
      case 1: p->SetEnabled(!p->enabled()); break;
      case 2:  // off and on again within one callback
        p->SetEnabled(!p->enabled());
        p->SetEnabled(!p->enabled());
        break;
      case 3: o->SetActive(!o->activeSelf()); break;
      case 4: {
        Object* parent = rng_() % 4 == 0 ? nullptr : objects_[rng_() % objects_.size()].get();
        if (!parent || !parent->IsChildOf(o)) o->SetParent(parent);
        break;
      }
      case 5:
      case 6: AddPlayer(rng_() % 3 == 0 ? engine_.CreateObject("New") : o); break;
      case 7:
        if (players_.size() > 60) engine_.Destroy(p);
        break;
      case 8:
        if (objects_.size() > 30) engine_.Destroy(o);
        break;
    }
  }

  // Every list holds exactly the players that are due, and the opener and the closer.
  void CheckLists() {
    for (FrameCallback cb : {kFixedUpdateCallback, kUpdateCallback, kLateUpdateCallback, kOnGUICallback}) {
      std::size_t due = 2;
      for (auto& r : players_)
        if (Player* q = r.get(); q && Due(*q, cb)) ++due;
      if (engine_.listedFor(cb) != due) Fail("list size " + std::to_string(engine_.listedFor(cb)) + ", due " + std::to_string(due));
    }
  }

  long calls() const { return calls_; }
  int failures() const { return failures_; }

private:
  static Key KeyOf(const Player& p) { return {p.GetClass().executionOrder, p.number}; }
  static bool Due(const Player& p, FrameCallback cb) {
    return p.started && p.isActiveAndEnabled() && (p.overrides() & cb) != 0;
  }
  void Fail(const std::string& what) {
    if (++failures_ <= 10) ADD_FAILURE() << what << " (callback bit " << callback_ << ", after " << calls_ << " calls)";
  }
  // The walk passed over every player placed after the last call and before `upTo`.
  void PassedOver(const Key& upTo) {
    for (auto& r : players_)
      if (Player* q = r.get()) {
        const Key k = KeyOf(*q);
        if (last_ < k && k < upTo && Due(*q, callback_)) Fail("passed over while due");
      }
  }
  void AddPlayer(Object* o) {
    const ClassInfo* classes[] = {&AllPlayer::StaticClass(), &EarlyPlayer::StaticClass(), &LatePlayer::StaticClass(),
                                  &UpdatePlayer::StaticClass(), &DrawPlayer::StaticClass()};
    auto* p = static_cast<Player*>(o->AddComponent(*classes[rng_() % std::size(classes)]));
    p->number = ++made_;
    players_.emplace_back(p);
    if (std::find(objects_.begin(), objects_.end(), o) == objects_.end()) objects_.emplace_back(o);
  }
  void Prune() {
    std::erase_if(players_, [](const Ref<Player>& r) { return !r; });
    std::erase_if(objects_, [](const Ref<Object>& r) { return !r || r->destroyPending(); });
  }

  Engine& engine_;
  std::mt19937 rng_;
  std::vector<Ref<Player>> players_;
  std::vector<Ref<Object>> objects_;
  int made_ = 0;
  bool walking_ = false;
  FrameCallback callback_ = kUpdateCallback;
  Key last_{};
  long calls_ = 0;
  int failures_ = 0;
};
Referee* Referee::current = nullptr;

void Player::Called(FrameCallback cb) { Referee::current->Called(*this, cb); }
void Opener::FixedUpdate() { Referee::current->Open(kFixedUpdateCallback); }
void Opener::Update() { Referee::current->Open(kUpdateCallback); }
void Opener::LateUpdate() { Referee::current->Open(kLateUpdateCallback); }
void Opener::OnGUI() { Referee::current->Open(kOnGUICallback); }
void Closer::FixedUpdate() { Referee::current->Close(kFixedUpdateCallback); }
void Closer::Update() { Referee::current->Close(kUpdateCallback); }
void Closer::LateUpdate() { Referee::current->Close(kLateUpdateCallback); }
void Closer::OnGUI() { Referee::current->Close(kOnGUICallback); }

TEST_F(CoreTest, RandomChangesDuringWalksKeepTheOrderRule) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Referee referee(engine, seed);
    engine.CreateObject("Opener")->AddComponent<Opener>();
    engine.CreateObject("Closer")->AddComponent<Closer>();
    referee.Populate(60);
    std::mt19937 frames(seed);
    for (int f = 0; f < 150 && referee.failures() == 0; ++f) {
      // Now and then a long frame (several fixed steps) and changes between frames.
      Frames(1, frames() % 8 == 0 ? 0.07 : 1.0 / 60);
      for (unsigned n = frames() % 3; n > 0; --n) referee.Act();
      referee.CheckLists();
      if (f % 40 == 39) referee.Populate(10);
    }
    EXPECT_GT(referee.calls(), 2000) << "the run hardly walked";
    engine.DestroyAllNow(false);
  }
}

}  // namespace
}  // namespace ks::test
