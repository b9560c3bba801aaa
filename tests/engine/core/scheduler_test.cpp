// Scheduled calls by name: delays and intervals in game time under time scales, cancelling,
// inactive owners, unknown names, destruction and calls queued from inside a call.
#include "probe.h"

namespace ks::test {
namespace {

using Lines = std::vector<std::string>;

// Checks when calls scheduled by name come due, in what order they run and what removes them. The
// fixture makes a probe P whose Ping hook stores the frame number of each call, while the journal
// records calls by object and name. A test schedules calls, steps frames of 1/60 s, then compares
// frame numbers, journal entries or what is still pending. The parameterised suites share this
// fixture to cover timing, inactive owners and destroyed owners. Frames count from 1, so a call
// without delay made before the first frame runs in frame 1.
class SchedulerTest : public CoreTest {
protected:
  SchedulerTest() {
    probe = Make("P");
    probe->hooks["Ping"] = [this](Probe& p) { pingFrames.push_back(int(p.engine().time().frameCount())); };
  }
  Probe* probe;
  std::vector<int> pingFrames;
};

struct InvokeCase {
  const char* name;
  float scale;
  float delay;
  float interval;  // < 0: once
  int frames;
  // The first frame whose game time reaches each due time. At scale 0.08 a delay of 0.1 takes 1.25
  // real seconds, frame 75; the next call, due at 0.35, falls at 262.5 and runs in 263. The third
  // is due at 0.6, frame 450: intervals count from the previous due time, since counting from the
  // time of frame 263 would give 451.
  std::vector<int> pingFrames;
};

class InvokeTiming : public SchedulerTest, public ::testing::WithParamInterface<InvokeCase> {};

TEST_P(InvokeTiming, CallsComeDueInGameTime) {
  const auto& tc = GetParam();
  engine.time().SetTimeScale(tc.scale);
  if (tc.interval < 0)
    probe->Invoke("Ping", tc.delay);
  else
    probe->InvokeRepeating("Ping", tc.delay, tc.interval);
  Frames(tc.frames);
  EXPECT_EQ(pingFrames, tc.pingFrames);
  // A repeating call stays scheduled however often it has run. A single call is gone once it has
  // run, so it is still pending only where no frame is expected, as in OncePaused.
  EXPECT_EQ(probe->IsInvoking("Ping"), tc.interval >= 0 || tc.pingFrames.empty());
}

// 60 frames a second; game time after frame n is n × scale / 60.
INSTANTIATE_TEST_SUITE_P(
    Core, InvokeTiming,
    ::testing::Values(InvokeCase{"Once", 1, 0.5f, -1, 60, {30}},
                      InvokeCase{"OnceNoDelay", 1, 0, -1, 5, {1}},
                      InvokeCase{"OnceTenth", 1, 0.1f, -1, 60, {6}},
                      InvokeCase{"OnceSlow", 0.08f, 0.5f, -1, 400, {375}},
                      InvokeCase{"OncePaused", 0, 0.5f, -1, 600, {}},
                      InvokeCase{"Repeating", 1, 0.1f, 0.25f, 60, {6, 21, 36, 51}},
                      InvokeCase{"RepeatingSlowShort", 0.08f, 0.1f, 0.25f, 60, {}},
                      InvokeCase{"RepeatingSlow", 0.08f, 0.1f, 0.25f, 750, {75, 263, 450, 638}},
                      InvokeCase{"RepeatingPaused", 0, 0.1f, 0.25f, 600, {}},
                      // An interval shorter than a frame: once a frame, never a burst.
                      InvokeCase{"RepeatingEveryFrame", 1, 0, 0, 4, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, CancelByNameOrAllAndIsInvoking) {
  probe->Invoke("Ping", 1);
  probe->InvokeRepeating("Chain", 1, 1);
  EXPECT_TRUE(probe->IsInvoking());
  EXPECT_TRUE(probe->IsInvoking("Ping"));
  EXPECT_TRUE(probe->IsInvoking("Chain"));
  EXPECT_FALSE(probe->IsInvoking("SetCount"));

  probe->CancelInvoke("Ping");
  EXPECT_FALSE(probe->IsInvoking("Ping"));
  EXPECT_TRUE(probe->IsInvoking("Chain"));
  EXPECT_TRUE(probe->IsInvoking());
  probe->CancelInvoke("Nothing");  // harmless

  probe->CancelInvoke();
  EXPECT_FALSE(probe->IsInvoking());
  // Cancelled entries leave the scheduler at once, before another frame runs.
  EXPECT_EQ(engine.scheduler().size(), 0u);
  // Two seconds of game time, well past the one-second due time of both calls.
  Frames(120);
  EXPECT_EQ(journal.Only({"Ping", "Chain"}), Lines{});
}

TEST_F(SchedulerTest, CancellingOneComponentLeavesTheOthers) {
  Probe* q = Make("Q");
  probe->Invoke("Ping", 0.1f);
  q->Invoke("Ping", 0.1f);
  // Both calls share a name and a due time, so only the owner tells them apart.
  probe->CancelInvoke("Ping");
  Frames(10);
  EXPECT_EQ(journal.Only({"Ping"}), (Lines{"Q.Ping"}));
}

TEST_F(SchedulerTest, CallsDueTogetherRunInTheOrderTheyWereMade) {
  Probe* q = Make("Q");
  // P was made before Q, yet Q's call is queued first, so the expected order can only come from
  // the order of the Invoke calls.
  q->Invoke("Ping", 0.1f);
  probe->Invoke("Chain", 0.1f);
  probe->Invoke("Ping", 0.1f);
  // Six frames just reach 0.1 s. Chain queues a Ping of its own, which would run in frame 7 and
  // add an entry to the list.
  Frames(6);
  EXPECT_EQ(journal.Only({"Ping", "Chain"}), (Lines{"Q.Ping", "P.Chain", "P.Ping"}));
}

TEST_F(SchedulerTest, ARepeatingCallCancelledFromInsideItselfStops) {
  // Replaces the fixture's hook and cancels while the scheduler is in the middle of this very
  // call, which must then not be queued again for its next interval.
  probe->hooks["Ping"] = [](Probe& p) { p.CancelInvoke("Ping"); };
  probe->InvokeRepeating("Ping", 0, 0.1f);
  Frames(60);
  EXPECT_EQ(journal.Count("P.Ping"), 1);
}

struct OwnerStateCase {
  const char* name;
  bool deactivateObject;
  bool deactivateParent;
  bool disableComponent;
};

class InactiveOwner : public SchedulerTest, public ::testing::WithParamInterface<OwnerStateCase> {};

TEST_P(InactiveOwner, CallsKeepRunning) {
  const auto& tc = GetParam();
  Object* parent = engine.CreateObject("Parent");
  probe->gameObject()->SetParent(parent);
  // Scheduled while the owner is still active. The states change only afterwards, so the test
  // covers calls already pending, not scheduling from an inactive owner.
  probe->InvokeRepeating("Ping", 0.1f, 0.1f);
  if (tc.deactivateObject) probe->gameObject()->SetActive(false);
  if (tc.deactivateParent) parent->SetActive(false);
  if (tc.disableComponent) probe->SetEnabled(false);
  Frames(60);
  // Due at 0.1, 0.2 and so on up to 1.0; the tenth falls in frame 60, the last one run.
  EXPECT_EQ(journal.Count("P.Ping"), 10);
}

INSTANTIATE_TEST_SUITE_P(Core, InactiveOwner,
                         ::testing::Values(OwnerStateCase{"InactiveObject", true, false, false},
                                           OwnerStateCase{"InactiveParent", false, true, false},
                                           OwnerStateCase{"DisabledComponent", false, false, true},
                                           OwnerStateCase{"All", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, AnUnknownNameIsOneLogLineAndNoCall) {
  probe->Invoke("Nope", 0);
  probe->InvokeRepeating("Nope", 0, 1);
  // Both are refused at the call itself, before any frame, and the log line names the method that
  // was used.
  EXPECT_FALSE(probe->IsInvoking());
  EXPECT_EQ(LogCount("Invoke: Probe has no operation 'Nope'"), 1);
  EXPECT_EQ(LogCount("InvokeRepeating: Probe has no operation 'Nope'"), 1);
  Frames(3);
}

TEST_F(SchedulerTest, AnOperationThatNeedsAnArgumentCannotBeScheduled) {
  probe->Invoke("SetCount", 0);
  EXPECT_FALSE(probe->IsInvoking());
  EXPECT_EQ(LogCount("'SetCount'"), 1);
  Frames(3);
  // Still one line after three more frames: the refusal belongs to Invoke and is not repeated by
  // the scheduler.
  EXPECT_EQ(LogCount("'SetCount'"), 1);
}

TEST_F(SchedulerTest, AFailingRepeatingCallIsLoggedOnceAndKeepsItsRhythm) {
  probe->InvokeRepeating("Fail", 0, 0.1f);  // dereferences a null Target
  Frames(60);
  // Around ten calls fail in this second, yet only one line is logged, and failing does not
  // unschedule the call.
  EXPECT_EQ(LogCount("Fail"), 1);
  EXPECT_TRUE(probe->IsInvoking("Fail"));
}

struct DestroyCase {
  const char* name;
  bool wholeObject;
};

class DestroyedOwner : public SchedulerTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyedOwner, CallsAreCancelled) {
  probe->InvokeRepeating("Ping", 0.1f, 0.1f);
  probe->Invoke("Chain", 0.5f);
  // Ping runs in frame 6. Its next call is due in frame 12 and Chain in frame 30, so both are
  // pending when the owner is destroyed.
  Frames(6);
  EXPECT_EQ(journal.Count("P.Ping"), 1);
  if (GetParam().wholeObject)
    engine.Destroy(probe->gameObject());
  else
    engine.Destroy(probe);
  Frames(60);
  EXPECT_EQ(journal.Count("P.Ping"), 1);
  EXPECT_EQ(journal.Count("P.Chain"), 0);
  // The counts above would also hold if calls of a dead owner were merely skipped; this shows that
  // the entries themselves are gone.
  EXPECT_EQ(engine.scheduler().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Core, DestroyedOwner, ::testing::Values(DestroyCase{"Object", true}, DestroyCase{"Component", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, AZeroDelayCallQueuedFromACallWaitsForTheNextFrame) {
  probe->Invoke("Chain", 0);  // Chain invokes Ping with no delay
  engine.Frame(1.0 / 60);
  EXPECT_EQ(journal.Only({"Chain", "Ping"}), (Lines{"P.Chain"}));
  engine.Frame(1.0 / 60);
  EXPECT_EQ(journal.Only({"Chain", "Ping"}), (Lines{"P.Chain", "P.Ping"}));
  EXPECT_EQ(pingFrames, (std::vector<int>{2}));

  // A call that schedules itself with no delay runs once a frame, never in a loop.
  journal.Clear();
  probe->Invoke("Again", 0);
  Frames(5);
  EXPECT_EQ(journal.Count("P.Again"), 5);
}

TEST_F(SchedulerTest, ACallQueuedInUpdateWithNoDelayRunsThatFrameAfterTheUpdates) {
  Probe* q = Make("Q");
  // Queues Ping in the second frame only, so the first frame holds nothing but updates and late
  // updates.
  probe->hooks["Update"] = [](Probe& p) {
    if (p.engine().time().frameCount() == 2) p.Invoke("Ping", 0);
  };
  Frames(2);
  Lines l = journal.Only({"Update", "LateUpdate", "Ping"});
  // Frame 1 leaves four entries and frame 2 five, so the last five are the whole second frame. The
  // slice needs at least that many entries to exist.
  Lines tail(l.end() - 5, l.end());
  EXPECT_EQ(tail, (Lines{"P.Update", "Q.Update", "P.Ping", "P.LateUpdate", "Q.LateUpdate"}));
  (void)q;
}

}  // namespace
}  // namespace ks::test
