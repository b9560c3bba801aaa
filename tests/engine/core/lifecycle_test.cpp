// Callback order: creation, the first frames, execution order, enabling, activation and
// destruction, and a missing object inside a callback.
#include "probe.h"

namespace ks::test {
namespace {

using Lines = std::vector<std::string>;

// One row per real frame length, with the exact journal of the first two frames once A's Awake and
// OnEnable lines are cleared.
struct FirstFrameCase {
  const char* name;
  double realDelta;
  Lines frame1;
  Lines frame2;
};

class FirstFrames : public CoreTest, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FirstFrames, AwakeAndEnableAtOnceStartBeforeTheFirstStep) {
  const auto& tc = GetParam();
  Make("A");
  EXPECT_EQ(journal.lines(), (Lines{"A.Awake", "A.OnEnable"}));
  journal.Clear();
  engine.Frame(tc.realDelta);
  EXPECT_EQ(journal.lines(), tc.frame1);
  journal.Clear();
  engine.Frame(tc.realDelta);
  EXPECT_EQ(journal.lines(), tc.frame2);
}

// The expected lines fit a fixed step of 0.02 s with unused time carried over. At 1/60 s, two
// frames add up to 0.033 s and give one step. At 0.05 s the first frame runs 2 steps and keeps
// 0.01 s, so the second has 0.06 s and runs 3.
INSTANTIATE_TEST_SUITE_P(
    Core, FirstFrames,
    ::testing::Values(
        // 1/60 s: the first fixed step falls in the second frame.
        FirstFrameCase{"Frame60Hz", 1.0 / 60, {"A.Start", "A.Update", "A.LateUpdate", "A.OnGUI"},
                       {"A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"}},
        // 0.05 s: two fixed steps a frame, the first one after Start.
        FirstFrameCase{"Frame20Hz", 0.05, {"A.Start", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"},
                       {"A.FixedUpdate", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, LowerExecutionOrderFirstThenCreationOrder) {
  // Creation order differs from the expected order: L is first here but has order 100, E is third
  // but has -100. N1 and N2 share order 0, so creation decides between them.
  engine.CreateObject("L")->AddComponent<LateProbe>();
  Make("N1");
  engine.CreateObject("E")->AddComponent<EarlyProbe>();
  Make("N2");
  journal.Clear();
  // The second frame is needed for FixedUpdate: at 1/60 s the first has no fixed step.
  Frames(2);
  for (const char* cb : {"Start", "FixedUpdate", "Update", "LateUpdate", "OnGUI"}) {
    SCOPED_TRACE(cb);
    Lines got = journal.Only({cb});
    // Keeps the first round, since two frames give 8 Update lines but 4 Start lines. With fewer
    // than four, resize pads with empty strings and the comparison fails.
    got.resize(4);
    const std::string s = std::string(".") + cb;
    EXPECT_EQ(got, (Lines{"E" + s, "N1" + s, "N2" + s, "L" + s}));
  }
}

TEST_F(CoreTest, TwoComponentsOnOneObjectRunInTheOrderTheyWereAdded) {
  Object* o = engine.CreateObject("O");
  o->AddComponent<Probe>()->Label = "first";
  o->AddComponent<Probe>()->Label = "second";
  Frames(1);
  EXPECT_EQ(journal.Only({"Update"}), (Lines{"first.Update", "second.Update"}));
}

TEST_F(CoreTest, ExecutionOrderHoldsThroughLateAwakeningAndDestruction) {
  // "Sleeper" is made first but woken last; its place is still by class, then creation.
  Object* sleeper = engine.CreateObject("SleeperObj");
  // Switched off before the probes are added, so adding them does not wake them.
  sleeper->SetActive(false);
  sleeper->AddComponent<Probe>()->Label = "Sleeper";
  sleeper->AddComponent<LateProbe>()->Label = "SleeperLate";
  std::vector<Probe*> made;
  // O0 and O3 get order -100, O1 and O4 order 0, O2 and O5 order 100.
  for (int i = 0; i < 6; ++i) {
    Object* o = engine.CreateObject("O" + std::to_string(i));
    if (i % 3 == 0)
      o->AddComponent<EarlyProbe>();
    else if (i % 3 == 1)
      o->AddComponent<Probe>();
    else
      o->AddComponent<LateProbe>();
  }
  Frames(1);
  engine.Destroy(engine.Find("O1"));
  engine.Destroy(engine.Find("O3"));
  Frames(1);
  sleeper->SetActive(true);
  engine.CreateObject("New")->AddComponent<EarlyProbe>();
  Frames(1);
  journal.Clear();
  Frames(1);
  // The order is O0 and New, then Sleeper and O4, then SleeperLate, O2 and O5. Within one order
  // value creation time counts, not waking time: Sleeper precedes O4 though it woke two frames
  // later.
  EXPECT_EQ(journal.Only({"Update"}), (Lines{"O0.Update", "New.Update", "Sleeper.Update", "O4.Update", "SleeperLate.Update",
                                             "O2.Update", "O5.Update"}));
}

TEST_F(CoreTest, AComponentDestroyedBeforeItsStartNeverStarts) {
  auto tmpl = Template("T");
  Probe* s = Make("S");
  Frames(1);
  bool once = false;
  Ref<Object> spawned;
  // The hooks hold locals of the test by reference, so they must not run after the body returns.
  // Update and LateUpdate need a frame; an OnDestroy hook could also run when the engine ends.
  s->hooks["Update"] = [&](Probe& p) {
    if (!once) spawned = p.engine().Instantiate(*tmpl);
    once = true;
  };
  // Runs in the same frame as the spawn, before T's Start could come. In the second frame
  // `spawned` reads null, so Destroy is given a null pointer and T's four lines stay unchanged.
  s->hooks["LateUpdate"] = [&](Probe& p) { p.engine().Destroy(spawned.get()); };
  Frames(2);
  EXPECT_EQ(journal.Of("T"), (Lines{"T.Awake", "T.OnEnable", "T.OnDisable", "T.OnDestroy"}));
}

struct SpawnCase {
  const char* phase;      // the spawner's callback that instantiates
  double realDelta;
  bool startsInSameFrame; // a later fixed step of the same frame runs Start
};

class SpawnMidFrame : public CoreTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnMidFrame, AwakeAndEnableAtOnceStartBeforeItsFirstStep) {
  const auto& tc = GetParam();
  auto tmpl = Template("T");
  Probe* spawner = Make("S");
  Frames(1, 0.01);  // S has started; no fixed step yet
  journal.Clear();
  bool spawned = false;
  spawner->hooks[tc.phase] = [&](Probe& p) {
    // S.FixedUpdate runs twice in the first row; without this guard there would be two T objects.
    if (spawned) return;
    spawned = true;
    p.engine().Instantiate(*tmpl);
  };
  // In the FixedUpdate row, the 0.01 s carried over plus 0.04 s makes 0.05 s, thus two steps: S
  // spawns T in the first, and the second runs T.Start and then T.FixedUpdate.
  engine.Frame(tc.realDelta);
  // A reference to the journal's own vector, which the Clear further down empties; the part after
  // it reads the copy `t` instead.
  const Lines& l = journal.lines();
  const int at = journal.IndexOf(std::string("S.") + tc.phase);
  ASSERT_GE(at, 0);
  // Guards the two reads below. A probe journals a callback before it runs the hook, so T's lines
  // come directly after S's.
  ASSERT_GT(int(l.size()), at + 2);
  EXPECT_EQ(l[at + 1], "T.Awake");
  EXPECT_EQ(l[at + 2], "T.OnEnable");
  Lines t = journal.Of("T");
  if (tc.startsInSameFrame) {
    EXPECT_EQ(t, (Lines{"T.Awake", "T.OnEnable", "T.Start", "T.FixedUpdate", "T.Update", "T.LateUpdate", "T.OnGUI"}));
  } else {
    EXPECT_EQ(t, (Lines{"T.Awake", "T.OnEnable"})) << "no late update or GUI pass before Start";
    journal.Clear();
    engine.Frame(1.0 / 60);
    t = journal.Of("T");
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "T.Start");
  }
}

// The callback name also becomes the test's name, so a second row with the same phase would clash.
INSTANTIATE_TEST_SUITE_P(Core, SpawnMidFrame,
                         ::testing::Values(SpawnCase{"FixedUpdate", 0.04, true},  // two steps: the second one starts it
                                           SpawnCase{"Update", 1.0 / 60, false}, SpawnCase{"LateUpdate", 1.0 / 60, false},
                                           SpawnCase{"OnGUI", 1.0 / 60, false}),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST_F(CoreTest, DisablingStopsCallbacksAndStartWaitsForTheFirstEnabledFrame) {
  Probe* a = Make("A");
  a->SetEnabled(false);
  EXPECT_EQ(journal.lines(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable"}));
  EXPECT_FALSE(a->isActiveAndEnabled());
  journal.Clear();
  // Start is held back as well: a probe disabled before its first frame has been awoken but not
  // started.
  Frames(3);
  EXPECT_TRUE(journal.lines().empty());

  a->SetEnabled(true);
  EXPECT_EQ(journal.lines(), (Lines{"A.OnEnable"}));
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Of("A").front(), "A.Start");

  a->SetEnabled(false);
  a->SetEnabled(false);  // no second OnDisable
  a->SetEnabled(true);
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Count("A.Start"), 0) << "Start runs once";
  EXPECT_EQ(journal.Count("A.Update"), 1);
}

TEST_F(CoreTest, DeactivatingAParentDisablesItsChildrenAndReactivatingEnablesThem) {
  Probe* p = Make("P");
  Probe* c = Make("C", p->gameObject());
  Probe* g = Make("G", c->gameObject());
  Frames(1);
  journal.Clear();

  // OnDisable is delivered inside SetActive, parent first, with no frame needed.
  p->gameObject()->SetActive(false);
  EXPECT_EQ(journal.lines(), (Lines{"P.OnDisable", "C.OnDisable", "G.OnDisable"}));
  // The object's own switch is untouched by its parent; activeInHierarchy also takes the parents
  // into account.
  EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_FALSE(c->gameObject()->activeInHierarchy());
  journal.Clear();
  Frames(2);
  EXPECT_TRUE(journal.lines().empty());

  // A child switched off while its parent is off stays off when the parent comes back.
  g->gameObject()->SetActive(false);
  p->gameObject()->SetActive(true);
  EXPECT_EQ(journal.lines(), (Lines{"P.OnEnable", "C.OnEnable"}));
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Only({"Update"}), (Lines{"P.Update", "C.Update"}));
  EXPECT_EQ(journal.Only({"Awake", "Start"}), Lines{});
}

TEST_F(CoreTest, AnInactiveObjectIsAwokenWhenFirstActivated) {
  auto tmpl = Template("Root");
  auto child = Template("Child");
  child->SetActive(false);
  tmpl->AddChild(std::move(child));
  Object* root = engine.Instantiate(*tmpl);
  EXPECT_EQ(journal.lines(), (Lines{"Root.Awake", "Root.OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal.Of("Child"), Lines{});
  journal.Clear();

  root->Find("Child")->SetActive(true);
  EXPECT_EQ(journal.lines(), (Lines{"Child.Awake", "Child.OnEnable"}));
  journal.Clear();
  Frames(1);
  EXPECT_EQ(journal.Of("Child").front(), "Child.Start");
}

TEST_F(CoreTest, ADisabledComponentInATemplateIsAwokenButNotEnabled) {
  auto tmpl = Template("T");
  tmpl->GetComponent<Probe>()->SetEnabled(false);
  Object* t = engine.Instantiate(*tmpl);
  // A disabled component on an active object gets Awake but not OnEnable, whereas an inactive
  // object gets neither.
  EXPECT_EQ(journal.lines(), (Lines{"T.Awake"}));
  Frames(2);
  EXPECT_EQ(journal.lines(), (Lines{"T.Awake"}));
  ProbeOf(t)->SetEnabled(true);
  Frames(1);
  // The two earlier frames and this one make 0.05 s. The second 0.02 s step falls in this frame,
  // hence a single FixedUpdate.
  EXPECT_EQ(journal.lines(), (Lines{"T.Awake", "T.OnEnable", "T.Start", "T.FixedUpdate", "T.Update", "T.LateUpdate", "T.OnGUI"}));
}

TEST_F(CoreTest, ComponentAddedToAnActiveObjectIsAwokenAtOnce) {
  Object* o = engine.CreateObject("O");
  Frames(1);
  o->AddComponent<Probe>();
  EXPECT_EQ(journal.lines(), (Lines{"O.Awake", "O.OnEnable"}));
}

// ---- destruction

TEST_F(CoreTest, DestroyWaitsForTheEndOfTheFrame) {
  Probe* p = Make("P");
  Probe* c = Make("C", p->gameObject());
  Probe* keeper = Make("Keeper");
  // Keeper refers to the root and to a component on its child, to show that both references go
  // null when just the root is passed to Destroy.
  keeper->Target = p->gameObject();
  keeper->Peer = c;
  Frames(1);
  journal.Clear();

  p->hooks["Update"] = [&](Probe& self) {
    self.engine().Destroy(self.gameObject());
    EXPECT_EQ(self.engine().Find("P"), self.gameObject()) << "still there for the rest of the frame";
  };
  // Frame one had no fixed step but this one does, so the lists below open with FixedUpdate.
  // Afterwards `p` and `c` point at destroyed probes.
  engine.Frame(1.0 / 60);
  // The rest of the frame still sees it; then disable before destroy, each component.
  EXPECT_EQ(journal.Of("P"), (Lines{"P.FixedUpdate", "P.Update", "P.LateUpdate", "P.OnGUI", "P.OnDisable", "P.OnDestroy"}));
  EXPECT_EQ(journal.Of("C"), (Lines{"C.FixedUpdate", "C.Update", "C.LateUpdate", "C.OnGUI", "C.OnDisable", "C.OnDestroy"}));
  EXPECT_LT(journal.IndexOf("P.OnDisable"), journal.IndexOf("C.OnDisable"));
  EXPECT_EQ(engine.Find("P"), nullptr);
  EXPECT_EQ(engine.Find("C"), nullptr);
  EXPECT_FALSE(keeper->Target);
  EXPECT_FALSE(keeper->Peer);
  EXPECT_EQ(engine.objectCount(), 1u);
  journal.Clear();
  Frames(2);
  EXPECT_EQ(journal.Of("P"), Lines{});
}

TEST_F(CoreTest, DestroyWithADelayCountsGameTime) {
  Probe* p = Make("P");
  // The raw pointer must not be used once the object is gone; a Ref reads null then, so the test
  // can still ask it.
  Ref<Object> ref = p->gameObject();
  engine.Destroy(p->gameObject(), 0.5f);
  Frames(29);
  EXPECT_TRUE(ref) << "0.483 s";
  Frames(1);
  EXPECT_FALSE(ref) << "0.5 s";

  Probe* q = Make("Q");
  Ref<Object> qref = q->gameObject();
  engine.time().SetTimeScale(0);
  engine.Destroy(q->gameObject(), 0.1f);
  // These are 2 s of real time against a delay of 0.1 s. With the scale back at 1, 6 frames of
  // 1/60 s make up the 0.1 s.
  Frames(120);
  EXPECT_TRUE(qref) << "game time stands still";
  engine.time().SetTimeScale(1);
  Frames(6);
  EXPECT_FALSE(qref);
}

TEST_F(CoreTest, DestroyingAComponentLeavesItsObject) {
  Probe* p = Make("P");
  Ref<Probe> ref = p;
  Frames(1);
  journal.Clear();
  engine.Destroy(p);
  EXPECT_EQ(p->gameObject()->GetComponent<Probe>(), p);
  // Taken while `p` is alive: after the frame the object can no longer be reached through its
  // component.
  Object* o = p->gameObject();
  Frames(1);
  EXPECT_EQ(journal.lines(), (Lines{"P.FixedUpdate", "P.Update", "P.LateUpdate", "P.OnGUI", "P.OnDisable", "P.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(engine.Find("P"), o);
}

TEST_F(CoreTest, AnObjectNeverActivatedGetsNoDestroyCallback) {
  auto tmpl = Template("T");
  tmpl->SetActive(false);
  Object* t = engine.Instantiate(*tmpl);
  // The object was never awoken, so it gets neither OnDisable nor OnDestroy, yet it is still
  // removed from the world.
  engine.Destroy(t);
  Frames(1);
  EXPECT_EQ(journal.lines(), Lines{});
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(CoreTest, DestroyCalledTwiceOrOnAChildOfADestroyedObjectIsHarmless) {
  Probe* p = Make("P");
  Probe* c = Make("C", p->gameObject());
  // C is destroyed on its own and again through its parent; P is requested twice as an object and
  // once by its component. Each still gets a single OnDestroy.
  engine.Destroy(c->gameObject());
  engine.Destroy(p->gameObject());
  engine.Destroy(p->gameObject());
  engine.Destroy(p);
  Frames(1);
  EXPECT_EQ(journal.Count("P.OnDestroy"), 1);
  EXPECT_EQ(journal.Count("C.OnDestroy"), 1);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(CoreTest, OnDestroyThatDestroysAnotherObjectTakesEffectTheSameFrame) {
  Probe* a = Make("A");
  Probe* b = Make("B");
  // This request is made while the end-of-frame destruction is already running, and the test runs
  // a single frame, so that same pass must pick B up.
  a->hooks["OnDestroy"] = [b](Probe& self) { self.engine().Destroy(b->gameObject()); };
  engine.Destroy(a->gameObject());
  Frames(1);
  EXPECT_EQ(journal.Count("B.OnDestroy"), 1);
  EXPECT_EQ(engine.objectCount(), 0u);
}

// ---- a missing object in play

TEST_F(CoreTest, AMissingObjectInUpdateIsLoggedOnceAndTheGameGoesOn) {
  Probe* a = Make("A");
  Probe* b = Make("B");
  a->hooks["Update"] = [](Probe& self) { self.Target->SetName("x"); };  // Target is null
  Frames(10);
  EXPECT_EQ(LogCount("Probe.Update on /A stopped"), 1);
  // Each of the ten calls stops at the null reference, yet there are ten lines because the probe
  // journals before it runs the hook.
  EXPECT_EQ(journal.Count("A.Update"), 10) << "it is called again each frame";
  EXPECT_EQ(journal.Count("A.LateUpdate"), 10) << "its other callbacks still run";
  EXPECT_EQ(journal.Count("B.Update"), 10);
  (void)b;
}

}  // namespace
}  // namespace ks::test
