// Runs the timed sequences of one engine: resumes each when its wait is over, in the phase of
// the frame that the wait belongs to, and destroys the frames of stopped sequences only when
// none of them is executing.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/coroutine.h"

namespace ks {

class Engine;

class CoroutineRunner {
public:
  explicit CoroutineRunner(Engine& engine) : engine_(engine) {}
  ~CoroutineRunner();

  // Runs `c` up to its first wait. Returns 0 if it ended there (or could not start).
  CoroutineId Start(Component* owner, Coroutine c);
  void Stop(CoroutineId id);
  void StopAll(Component* owner);
  void StopEverything();
  bool Running(CoroutineId id) const;
  std::size_t count() const;

  enum class Phase { FixedStep, AfterUpdate, EndOfFrame };
  void Resume(Phase phase);

  Engine& engine() const { return engine_; }

private:
  struct Entry {
    CoroutineId id;
    Component* owner;
    Coroutine::Handle handle;
    bool dead = false;
    bool running = false;
  };
  bool Ready(const Entry& e, Phase phase) const;
  void Step(Entry& e);
  void Kill(Entry& e);
  void Sweep();
  Entry* FindEntry(CoroutineId id);
  const Entry* FindEntry(CoroutineId id) const;

  Engine& engine_;
  std::vector<std::unique_ptr<Entry>> entries_;
  CoroutineId nextId_ = 1;
  int depth_ = 0;  // nested Resume/Start calls in progress
};

}  // namespace ks
