#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace ks {

void Scheduler::Add(Component* target, std::string_view op, double due, double interval) {
  Key k{due, nextSeq_++};
  queue_.emplace(k, Entry{target, std::string(op), interval});
  byTarget_[target].push_back(k);
}

void Scheduler::Unindex(const Component* target, const Key& key) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  auto& keys = it->second;
  keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const Key& k) { return k.seq == key.seq; }), keys.end());
  if (keys.empty()) byTarget_.erase(it);
}

void Scheduler::Cancel(Component* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  for (const Key& k : it->second) queue_.erase(k);
  byTarget_.erase(it);
}

void Scheduler::Cancel(Component* target, std::string_view op) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  auto& keys = it->second;
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [&](const Key& k) {
                              auto q = queue_.find(k);
                              if (q == queue_.end() || q->second.op != op) return false;
                              queue_.erase(q);
                              return true;
                            }),
             keys.end());
  if (keys.empty()) byTarget_.erase(it);
}

bool Scheduler::Pending(const Component* target) const { return byTarget_.count(target) != 0; }

bool Scheduler::Pending(const Component* target, std::string_view op) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return false;
  for (const Key& k : it->second) {
    auto q = queue_.find(k);
    if (q != queue_.end() && q->second.op == op) return true;
  }
  return false;
}

void Scheduler::RunDue(double now) {
  const uint64_t barrier = nextSeq_;
  // Guard against a pathological interval: at most this many calls in one frame.
  for (int budget = 100000; budget > 0 && !queue_.empty(); --budget) {
    auto it = queue_.begin();
    if (it->first.due > now + kTimeEpsilon) break;
    if (it->first.seq >= barrier) {
      // Queued during this run: find the next older entry that is due, if any.
      auto older = std::find_if(queue_.begin(), queue_.end(), [&](const auto& kv) {
        return kv.first.due > now + kTimeEpsilon || kv.first.seq < barrier;
      });
      if (older == queue_.end() || older->first.due > now + kTimeEpsilon) break;
      it = older;
    }
    Key key = it->first;
    Entry e = std::move(it->second);
    queue_.erase(it);
    Unindex(e.target, key);
    if (e.interval >= 0) {
      // Repeat from the planned time so the rhythm does not drift with the frame length;
      // never more than once a frame.
      double next = key.due + std::max(e.interval, 1e-6);
      if (next <= now + kTimeEpsilon) next = now + std::max(e.interval, 1e-6);
      Add(e.target, e.op, next, e.interval);
    }
    // The operation was checked when it was scheduled, so the only failure left is an error
    // inside it, which CallOperation reports once per component and operation.
    e.target->CallOperation(e.op, Value{}, nullptr);
  }
}

}  // namespace ks
