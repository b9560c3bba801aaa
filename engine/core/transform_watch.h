// A list of the watched objects whose world transform may have changed, for an engine module
// that mirrors transforms somewhere else (the physics world keeps Bullet in line with it), so
// that it visits what moved instead of polling every object it knows.
//
// An object is listed at most once between two Take calls, whether it was moved itself, one
// of its parents was moved or it was reparented; one destroyed or no longer watched while
// listed leaves the list. After Take, the next change lists it again.
//
// Depends on object.h only. It never calls back into its owner: a move only appends.
#pragma once
#include <cstdint>
#include <vector>

namespace ks {

class Object;

class TransformWatch {
public:
  TransformWatch() = default;
  // Every object must be unwatched first (Unwatch as often as Watch).
  ~TransformWatch();
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;

  // Counted: an object stays watched until it has been unwatched as often. An object belongs
  // to one watch at a time; watching it from another is refused with an error.
  void Watch(Object& o);
  void Unwatch(Object& o);

  bool empty() const { return listed_ == 0; }
  // The objects listed since the last call, in the order they were first listed, into `out`
  // (cleared first); the list starts again empty.
  void Take(std::vector<Object*>& out);

private:
  friend class Object;
  static constexpr uint32_t kNotListed = UINT32_MAX;

  void Moved(Object& o);
  void Drop(Object& o);  // leaves the list (destroyed or no longer watched)

  std::vector<Object*> moved_;  // dropped entries are null
  std::size_t listed_ = 0;      // non-null entries
};

}  // namespace ks
