// Scheduled calls: a component's own operation called by name after a delay, once or at an
// interval, in game time. Kept in one queue sorted by due time, insertion order breaking
// ties. A call is unlinked before it runs; a call made due while the queue runs waits for the
// next frame, so no chain of zero-delay calls can spin. Calls keep running while the object
// is inactive or the component disabled, and end with the component.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ks {

class Component;

class Scheduler {
public:
  void Add(Component* target, std::string_view op, double due, double interval);  // interval < 0: once
  void Cancel(Component* target);
  void Cancel(Component* target, std::string_view op);
  bool Pending(const Component* target) const;
  bool Pending(const Component* target, std::string_view op) const;
  // Runs every call due at `now` that was queued before this call began.
  void RunDue(double now);
  std::size_t size() const { return queue_.size(); }

private:
  struct Key {
    double due;
    uint64_t seq;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };
  struct Entry {
    Component* target;
    std::string op;
    double interval;
  };
  void Unindex(const Component* target, const Key& key);

  std::map<Key, Entry> queue_;
  std::unordered_map<const Component*, std::vector<Key>> byTarget_;
  uint64_t nextSeq_ = 0;
};

}  // namespace ks
