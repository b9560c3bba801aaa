/*
 * Runs timed sequences as coroutine frames held in entries_. Start takes over a frame and steps it
 * to its first wait; Resume later steps those whose stored wait is over in the given phase. Ending
 * or stopping a sequence only marks its entry dead, because a running sequence may start, stop or
 * finish others. Sweep destroys the dead frames once depth_ is back to 0.
 */
#include "engine/core/coroutine_runner.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {

void Coroutine::promise_type::unhandled_exception() {
  failed = true;
  std::string what = "unknown error";
  try {
    // This runs while the exception is being handled, so a bare throw raises it again and its text
    // can be read. As it is swallowed here, the sequence goes on to its final suspend point and
    // Step sees it as done.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("timed sequence of ", owner ? owner->GetClass().name : std::string("?"), " ended: ", what);
}

// Runs the child as an entry of its own under the parent's owner, up to its first wait. Returning
// false lets the parent carry on without suspending; returning true leaves it waiting on the
// child's id.
bool Coroutine::await_suspend(Handle parent) {
  auto& pp = parent.promise();
  if (!pp.runner) return false;
  CoroutineId id = pp.runner->Start(pp.owner, std::move(*this));
  if (id == 0) return false;  // the child finished at once: carry on
  pp.wait = wait::Child{id};
  return true;
}

namespace detail {
double GameTimeOf(const Coroutine::promise_type& p) { return p.runner->engine().time().timeExact(); }
double RealTimeOf(const Coroutine::promise_type& p) { return p.runner->engine().time().realtimeExact(); }
uint64_t FrameOf(const Coroutine::promise_type& p) { return p.runner->engine().time().frameCount(); }
uint64_t FixedStepOf(const Coroutine::promise_type& p) { return p.runner->engine().time().fixedStepCount(); }
}  // namespace detail

CoroutineRunner::~CoroutineRunner() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

CoroutineId CoroutineRunner::Start(Component* owner, Coroutine c) {
  Coroutine::Handle h = c.release();
  if (!h) return 0;
  h.promise().runner = this;
  h.promise().owner = owner;
  // Entries are allocated one by one, so the reference Step holds stays valid when a nested Start
  // makes entries_ grow.
  auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, h});
  Entry* e = entry.get();
  entries_.push_back(std::move(entry));
  // Held open so a sequence that ends at once is not swept before its result is read.
  ++depth_;
  Step(*e);
  const CoroutineId id = e->dead ? 0 : e->id;
  --depth_;
  if (depth_ == 0) Sweep();
  return id;
}

void CoroutineRunner::Step(Entry& e) {
  e.running = true;
  ++depth_;
  // Cleared before resuming, so the wait that has just ended is not still found by Kill or by the
  // parent search below.
  e.handle.promise().wait = wait::None{};
  e.handle.resume();
  e.running = false;
  if (e.handle.done()) {
    e.dead = true;
    // A parent awaiting this sequence carries on now, not a frame later.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Reached by index, with the size read afresh, because the nested Step may append entries.
      // Nothing is removed meanwhile, as depth_ is above 0.
      Entry& w = *entries_[i];
      const auto* child = std::get_if<wait::Child>(&w.handle.promise().wait);
      if (child && child->id == e.id && !w.dead && !w.running) Step(w);
    }
  }
  --depth_;
  if (depth_ == 0) Sweep();
}

// Follows the chain of awaited children: if 1 waits for 2 and 2 for 3, killing 1 marks all three.
// Only flags change here; the frames stay until Sweep.
void CoroutineRunner::Kill(Entry& e) {
  e.dead = true;
  // A sequence awaited by a stopped one is part of it and stops with it.
  if (const auto* child = std::get_if<wait::Child>(&e.handle.promise().wait))
    if (Entry* c = FindEntry(child->id); c && !c->dead) Kill(*c);
}

CoroutineRunner::Entry* CoroutineRunner::FindEntry(CoroutineId id) {
  for (auto& e : entries_)
    if (e->id == id) return e.get();
  return nullptr;
}
const CoroutineRunner::Entry* CoroutineRunner::FindEntry(CoroutineId id) const {
  for (auto& e : entries_)
    if (e->id == id) return e.get();
  return nullptr;
}

// Stopping an awaited child does not stop its parent. The parent's Child wait counts as over once
// the id is no longer running, so it carries on in an AfterUpdate pass.
void CoroutineRunner::Stop(CoroutineId id) {
  if (Entry* e = FindEntry(id)) Kill(*e);
  if (depth_ == 0) Sweep();
}

void CoroutineRunner::StopAll(Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) Kill(*e);
  if (depth_ == 0) Sweep();
}

void CoroutineRunner::StopEverything() {
  for (auto& e : entries_) e->dead = true;
  if (depth_ == 0) Sweep();
}

bool CoroutineRunner::Running(CoroutineId id) const {
  const Entry* e = FindEntry(id);
  return e && !e->dead;
}

std::size_t CoroutineRunner::count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
}

bool CoroutineRunner::Ready(const Entry& e, Phase phase) const {
  const Time& t = engine_.time();
  const WaitState& w = e.handle.promise().wait;
  if (phase == Phase::EndOfFrame) {
    auto* eof = std::get_if<wait::EndOfFrame>(&w);
    // A wait made in frame 12 is over at the end of frame 12 itself, while NextFrame needs a count
    // above 12.
    return eof && t.frameCount() >= eof->frame;
  }
  if (phase == Phase::FixedStep) {
    auto* fs = std::get_if<wait::FixedStep>(&w);
    return fs && t.fixedStepCount() > fs->afterStep;
  }
  return std::visit(
      [&](const auto& s) -> bool {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, wait::None>) return true;
        else if constexpr (std::is_same_v<S, wait::GameTime>) return t.timeExact() >= s.until - kTimeEpsilon;
        else if constexpr (std::is_same_v<S, wait::RealTime>) return t.realtimeExact() >= s.until - kTimeEpsilon;
        else if constexpr (std::is_same_v<S, wait::NextFrame>) return t.frameCount() > s.afterFrame;
        else if constexpr (std::is_same_v<S, wait::Until>) return s.done();
        else if constexpr (std::is_same_v<S, wait::Async>) return !s.op || s.op->isDone;
        else if constexpr (std::is_same_v<S, wait::Child>) return !Running(s.id);
        else return false;  // end of frame and fixed-step waits have their own phases
      },
      w);
}

void CoroutineRunner::Resume(Phase phase) {
  ++depth_;
  // Sequences started while this runs are not resumed in the same pass.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.dead || e.running) continue;
    bool ready = false;
    try {
      // An Until condition is game code and may throw; a std::exception from it ends that
      // sequence, and the pass goes on with the others.
      ready = Ready(e, phase);
    } catch (const std::exception& ex) {
      Log::Error("timed sequence condition failed: ", ex.what());
      e.dead = true;
      continue;
    }
    if (ready) Step(e);
  }
  --depth_;
  if (depth_ == 0) Sweep();
}

void CoroutineRunner::Sweep() {
  auto it = std::remove_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) {
    // A frame may only be destroyed while suspended, so an entry that is still executing is kept
    // even when dead.
    if (!e->dead || e->running) return false;
    e->handle.destroy();
    return true;
  });
  entries_.erase(it, entries_.end());
}

}  // namespace ks
