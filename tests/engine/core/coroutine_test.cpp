// Timed sequences: each kind of wait, where in the frame it resumes, child sequences, and
// what stops a sequence (and what does not).
#include "probe.h"

namespace ks::test {
namespace {

using Lines = std::vector<std::string>;

// Sequences take their probe by pointer and everything else by value: the coroutine frame
// keeps copies, never references to a test's locals.
Coroutine SecondsThenMark(Probe* p, float seconds, bool realtime) {
  // The flag picks which clock the wait counts on: real time keeps running at time scale 0, game
  // time does not.
  if (realtime)
    co_await WaitForSecondsRealtime(seconds);
  else
    co_await WaitForSeconds(seconds);
  // The frame number goes into the text, so a test can demand the exact frame of the resume and
  // not just that it happened.
  p->Record("done@" + std::to_string(p->engine().time().frameCount()));
}

// Never ends by itself, so whatever stops the count of ticks must be an outside stop. It ticks
// once on starting and once per frame after that: three frames give four ticks.
Coroutine Ticker(Probe* p) {
  for (;;) {
    p->Record("tick");
    co_await NextFrame();
  }
}

Coroutine NextFrameThenEndOfFrame(Probe* p) {
  p->Record("begin");
  co_await NextFrame();
  p->Record("next");
  co_await WaitForEndOfFrame();
  p->Record("eof");
}

Coroutine UntilFlag(Probe* p, std::shared_ptr<bool> flag) {
  // Named first: a lambda that owns a shared_ptr must not be written inside the co_await
  // (WaitUntil refuses it at compile time under g++).
  auto raised = [flag] { return *flag; };
  co_await WaitUntil(raised);
  p->Record("until@" + std::to_string(p->engine().time().frameCount()));
}

Coroutine WhileLow(Probe* p) {
  co_await WaitWhile([p] { return p->Count < 3; });  // a pointer capture may be written inline
  p->Record("while@" + std::to_string(p->engine().time().frameCount()));
}

// The by-value shared_ptr keeps the operation alive for as long as the sequence waits on it.
Coroutine AwaitOp(Probe* p, std::shared_ptr<AsyncOperation> op) {
  co_await Await(op);
  p->Record("async@" + std::to_string(p->engine().time().frameCount()));
}

Coroutine Child(Probe* p, int frames) {
  p->Record("child begin");
  // With 0 frames the loop body never runs, so the child ends without suspending and the parent
  // carries on within the same call.
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  p->Record("child end");
}

Coroutine Parent(Probe* p, int childFrames) {
  p->Record("parent begin");
  // The child's first part runs right here, and the parent stays suspended until the child's last
  // line has run.
  co_await Child(p, childFrames);
  p->Record("parent after@" + std::to_string(p->engine().time().frameCount()));
}

Coroutine FixedThenMark(Probe* p) {
  co_await WaitForFixedUpdate();
  p->Record("fixed");
}

Coroutine DeactivateSelf(Probe* p) {
  co_await NextFrame();
  // This stops the very sequence that is running. The stop must not cut it off in mid-step: the
  // next line still runs, and the wait after it is the one that never resumes.
  p->gameObject()->SetActive(false);
  p->Record("after deactivating");
  co_await NextFrame();
  p->Record("never");
}

Coroutine DestroySelfThenWait(Probe* p) {
  co_await NextFrame();
  p->engine().Destroy(p->gameObject());
  p->Record("after destroying");
  // Destruction lands after the end-of-frame waits are served, so this wait still resumes while p
  // is valid; the NextFrame wait that follows does not.
  co_await WaitForEndOfFrame();
  p->Record("end of its last frame");
  co_await NextFrame();
  p->Record("never");
}

Coroutine StopAllFromInside(Probe* p) {
  co_await NextFrame();
  p->StopAllCoroutines();
  p->Record("after stopping");
  co_await NextFrame();
  p->Record("never");
}

Coroutine Throws(Probe* p) {
  co_await NextFrame();
  p->Target->SetName("x");  // null: throws
  p->Record("never");
}

Coroutine EndsAtOnce(Probe* p) {
  p->Record("ran");
  // Without a co_return or co_await in the body this would be a plain function and not a
  // coroutine.
  co_return;
}

// One timed wait: the time scale, the wait's length and clock, how many frames to run, and the
// journal line expected by then.
struct WaitCase {
  const char* name;
  float scale;
  float seconds;
  bool realtime;
  int frames;
  std::string expect;  // "" when it must still be waiting
};

class WaitSeconds : public CoreTest, public ::testing::WithParamInterface<WaitCase> {};

// The sequence starts before any frame has run, at frame count 0, so the number after "done@" is
// also how many frames the wait took.
TEST_P(WaitSeconds, ResumesWhenItsClockReachesTheTime) {
  const auto& tc = GetParam();
  Probe* p = Make("P");
  engine.time().SetTimeScale(tc.scale);
  CoroutineId id = p->StartCoroutine(SecondsThenMark(p, tc.seconds, tc.realtime));
  EXPECT_NE(id, 0u);
  Frames(tc.frames);
  Lines done;
  // The journal also holds the probe's own event lines, such as P.Update, so only the marks of the
  // sequence are kept for the comparison.
  for (const auto& l : journal.lines())
    if (l.find(".done@") != std::string::npos) done.push_back(l);
  EXPECT_EQ(done, tc.expect.empty() ? Lines{} : Lines{tc.expect});
  // An empty expectation means the wait is not over, so the id must still be running; in the other
  // cases the sequence has ended and its id must be gone.
  EXPECT_EQ(engine.coroutines().Running(id), tc.expect.empty());
}

// Frames are 1/60 s long, so 0.5 s at scale 1 is frame 30. In GameSlow, 0.1 s of game time at
// scale 0.08 takes 0.1 / 0.08 = 1.25 s, or 75 frames. GamePaused runs 600 frames, ten real
// seconds, without the game clock moving.
INSTANTIATE_TEST_SUITE_P(Core, WaitSeconds,
                         ::testing::Values(WaitCase{"Game", 1, 0.5f, false, 60, "P.done@30"},
                                           WaitCase{"GameSlow", 0.08f, 0.1f, false, 100, "P.done@75"},
                                           WaitCase{"GamePaused", 0, 0.1f, false, 600, ""},
                                           WaitCase{"RealPaused", 0, 0.5f, true, 60, "P.done@30"},
                                           WaitCase{"RealSlow", 0.08f, 0.5f, true, 60, "P.done@30"},
                                           WaitCase{"RealNormal", 1, 0.25f, true, 60, "P.done@15"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, ASequenceRunsAtOnceToItsFirstWaitThenAfterTheUpdates) {
  Probe* p = Make("P");
  // One frame runs first and the journal is cleared, so the events of the probe's first frame stay
  // out of the order compared below. Clearing does not reset the frame count.
  Frames(1);
  journal.Clear();
  p->hooks["Update"] = [](Probe& self) {
    // Without the frame check each Update would start another sequence and their marks would mix.
    if (self.engine().time().frameCount() == 2) self.StartCoroutine(NextFrameThenEndOfFrame(&self));
  };
  Frames(2);
  Lines l = journal.Only({"Update", "LateUpdate", "OnGUI", "begin", "next", "eof"});
  // Frame 2: begin inside Update. Frame 3: next after the updates, eof after the GUI pass.
  EXPECT_EQ(l, (Lines{"P.Update", "P.begin", "P.LateUpdate", "P.OnGUI", "P.Update", "P.next", "P.LateUpdate", "P.OnGUI", "P.eof"}));
}

TEST_F(CoreTest, ASequenceThatEndsAtOnceReturnsNoId) {
  Probe* p = Make("P");
  // The body runs to its end inside StartCoroutine, so nothing is left to track: the mark is
  // there, the id is 0 and the running count stays 0.
  EXPECT_EQ(p->StartCoroutine(EndsAtOnce(p)), 0u);
  EXPECT_EQ(journal.Count("P.ran"), 1);
  EXPECT_EQ(engine.coroutines().count(), 0u);
}

TEST_F(CoreTest, WaitUntilWaitWhileAndAwaitResumeInTheFrameTheirConditionHolds) {
  Probe* p = Make("P");
  auto flag = std::make_shared<bool>(false);
  auto op = std::make_shared<AsyncOperation>();
  p->StartCoroutine(UntilFlag(p, flag));
  p->StartCoroutine(AwaitOp(p, op));
  p->StartCoroutine(WhileLow(p));
  Frames(5);
  EXPECT_EQ(engine.coroutines().count(), 3u);
  // Each condition turns true during Update of its own frame, and the waits are tested after the
  // updates, so each sequence resumes in that same frame: 7, 8 and 9. Separate frames show that no
  // wait reacts to another's condition.
  p->hooks["Update"] = [&](Probe& self) {
    if (self.engine().time().frameCount() == 7) *flag = true;
    if (self.engine().time().frameCount() == 8) self.Count = 3;
    if (self.engine().time().frameCount() == 9) op->isDone = true;
  };
  Frames(5);
  EXPECT_EQ(journal.Count("P.until@7"), 1);
  EXPECT_EQ(journal.Count("P.while@8"), 1);
  EXPECT_EQ(journal.Count("P.async@9"), 1);
  EXPECT_EQ(engine.coroutines().count(), 0u);
}

TEST_F(CoreTest, WaitForFixedUpdateResumesAfterTheNextFixedStep) {
  Probe* p = Make("P");
  p->StartCoroutine(FixedThenMark(p));
  // Two frames of 0.01 s add up to one fixed step. The sequence resumes straight after that step,
  // before Update of the same frame.
  engine.Frame(0.01);  // no step
  EXPECT_EQ(journal.Count("P.fixed"), 0);
  engine.Frame(0.01);  // one step
  EXPECT_EQ(journal.Only({"FixedUpdate", "Update", "fixed"}), (Lines{"P.Update", "P.FixedUpdate", "P.fixed", "P.Update"}));
}

struct ChildCase {
  const char* name;
  int childFrames;
  int parentAfterFrame;  // frame count when the parent carries on (0: before any frame)
};

class ChildSequence : public CoreTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildSequence, TheParentWaitsForTheChildsEnd) {
  const auto& tc = GetParam();
  Probe* p = Make("P");
  p->StartCoroutine(Parent(p, tc.childFrames));
  // Two frames more than the child needs, so a parent that resumed late would still be recorded,
  // with the wrong frame number, and fail the comparison.
  Frames(tc.childFrames + 2);
  Lines l;
  for (const auto& s : journal.lines())
    if (s.find("child") != std::string::npos || s.find("parent") != std::string::npos) l.push_back(s);
  EXPECT_EQ(l, (Lines{"P.parent begin", "P.child begin", "P.child end", "P.parent after@" + std::to_string(tc.parentAfterFrame)}));
  EXPECT_EQ(engine.coroutines().count(), 0u);
}

// A parent loses no frame to its child's end: a child of three waits ends in frame 3 and the
// parent goes on in frame 3. With no waits both finish inside StartCoroutine, at frame 0.
INSTANTIATE_TEST_SUITE_P(Core, ChildSequence,
                         ::testing::Values(ChildCase{"EndsAtOnce", 0, 0}, ChildCase{"OneFrame", 1, 1}, ChildCase{"ThreeFrames", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, StoppingAParentStopsTheChildItAwaits) {
  Probe* p = Make("P");
  CoroutineId id = p->StartCoroutine(Parent(p, 5));
  Frames(1);
  // An awaited child counts as a running sequence of its own, next to its parent.
  EXPECT_EQ(engine.coroutines().count(), 2u);
  p->StopCoroutine(id);
  EXPECT_EQ(engine.coroutines().count(), 0u);
  // Left alone, the child would end in frame 5, so ten more frames are ample for a child that
  // survived to show itself.
  Frames(10);
  EXPECT_EQ(journal.Count("P.child end"), 0) << "the child is part of its parent";
  EXPECT_EQ(journal.Count("P.parent after@6"), 0);
}

struct StopCase {
  const char* name;
  // Gets the probe and its sequence's id, and performs the one action under test between two
  // frames.
  std::function<void(Probe*, CoroutineId)> act;
  int ticks;  // after three frames, the action, and four more frames
};

class StopSequence : public CoreTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSequence, StopsOnDeactivationDestroyAndStopButNotOnDisable) {
  const auto& tc = GetParam();
  Object* parent = engine.CreateObject("Parent");
  Probe* p = Make("P", parent);
  Probe* other = Make("Other");
  CoroutineId id = p->StartCoroutine(Ticker(p));
  other->StartCoroutine(Ticker(other));
  Frames(3);
  // One tick at the start plus one for each of three frames. The totals in the table build on this
  // 4, so a mismatch ends the test here.
  ASSERT_EQ(journal.Count("P.tick"), 4);
  tc.act(p, id);
  Frames(4);
  EXPECT_EQ(journal.Count("P.tick"), tc.ticks);
  EXPECT_EQ(journal.Count("Other.tick"), 8) << "other owners' sequences go on";

  // Coming back does not restart a stopped sequence.
  if (Object* o = engine.FindPath("/Parent/P")) {
    parent->SetActive(true);
    o->SetActive(true);
    if (Probe* alive = ProbeOf(o)) alive->SetEnabled(true);
    Frames(2);
    // Only the disabled component kept its sequence, at 8 ticks, and two more frames make 10. A
    // stopped one keeps its old total even with its object and parent active again.
    EXPECT_EQ(journal.Count("P.tick"), tc.ticks == 8 ? 10 : tc.ticks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Core, StopSequence,
    ::testing::Values(StopCase{"DeactivateObject", [](Probe* p, CoroutineId) { p->gameObject()->SetActive(false); }, 4},
                      StopCase{"DeactivateParent", [](Probe* p, CoroutineId) { p->gameObject()->parent()->SetActive(false); }, 4},
                      StopCase{"DisableComponent", [](Probe* p, CoroutineId) { p->SetEnabled(false); }, 8},
                      // Destruction lands at the end of the frame: one more tick.
                      StopCase{"Destroy", [](Probe* p, CoroutineId) { p->engine().Destroy(p->gameObject()); }, 5},
                      StopCase{"DestroyComponent", [](Probe* p, CoroutineId) { p->engine().Destroy(p); }, 5},
                      StopCase{"StopCoroutine", [](Probe* p, CoroutineId id) { p->StopCoroutine(id); }, 4},
                      StopCase{"StopAllCoroutines", [](Probe* p, CoroutineId) { p->StopAllCoroutines(); }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, ASequenceCannotStartOnAnInactiveObject) {
  Probe* p = Make("P");
  p->gameObject()->SetActive(false);
  // The refusal comes before the body runs at all: not even the first tick, which a started
  // sequence records at once, is in the journal.
  EXPECT_EQ(p->StartCoroutine(Ticker(p)), 0u);
  EXPECT_EQ(journal.Count("P.tick"), 0);
  EXPECT_EQ(LogCount("is not active"), 1);
}

TEST_F(CoreTest, ASequenceCanDeactivateOrDestroyItsOwnObject) {
  Probe* a = Make("A");
  Probe* b = Make("B");
  Probe* c = Make("C");
  a->StartCoroutine(DeactivateSelf(a));
  b->StartCoroutine(DestroySelfThenWait(b));
  c->StartCoroutine(StopAllFromInside(c));
  // Frame 1 resumes all three past their first wait; the remaining frames would bring out any
  // "never" line.
  Frames(4);
  // Each runs on to its next wait, then is gone.
  EXPECT_EQ(journal.Count("A.after deactivating"), 1);
  EXPECT_EQ(journal.Count("B.after destroying"), 1);
  EXPECT_EQ(journal.Count("B.end of its last frame"), 1) << "destroy waits for the end of the frame";
  EXPECT_EQ(journal.Count("C.after stopping"), 1);
  EXPECT_EQ(journal.Count("A.never") + journal.Count("B.never") + journal.Count("C.never"), 0);
  EXPECT_EQ(engine.coroutines().count(), 0u);
}

// The exception is caught by the engine and does not leave Frames: the sequence is dropped, one
// line is logged and the later frames run on.
TEST_F(CoreTest, AnErrorInsideASequenceEndsItWithOneLogLine) {
  Probe* p = Make("P");
  CoroutineId id = p->StartCoroutine(Throws(p));
  Frames(3);
  EXPECT_FALSE(engine.coroutines().Running(id));
  EXPECT_EQ(journal.Count("P.never"), 0);
  EXPECT_EQ(LogCount("timed sequence of Probe ended"), 1);
}

}  // namespace
}  // namespace ks::test
