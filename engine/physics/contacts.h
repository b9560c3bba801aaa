// Internal to engine/physics: contact bookkeeping as a set difference. After each step the
// manifolds that hold contact points become this step's set of touching collider pairs, keyed
// by the two colliders' serials (lower first); comparing it with the previous step's set gives
// the enter, stay and exit events, which are buffered and only then delivered to components,
// so no game code ever runs inside Bullet. Any callback may disable, deactivate or destroy
// things, so:
//  - an enter or stay is only delivered while both colliders are still in the world as they
//    were; an exit while both still exist;
//  - an event, once begun, reaches every receiver on both sides (each call re-checks that both
//    colliders still exist); if a callback ends that very pair, its exit follows the event;
//  - a pair that ends before its enter was delivered ends silently: no side hears an exit
//    without having heard the enter.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

class btDispatcher;

namespace ks {

class Collider;
class Engine;

class ContactTracker {
public:
  explicit ContactTracker(Engine& engine) : engine_(engine) {}

  // Reads the manifolds after a step and delivers this step's events.
  void Step(btDispatcher& dispatcher);
  // `c` (whose serial was `serial`) left the world: its pairs end now, with an exit to each
  // side that is not being destroyed.
  void ColliderRemoved(Collider* c, uint64_t serial);
  // Forgets the pairs of the collider with `serial` without any callback.
  void Forget(uint64_t serial);
  // The colliders touching `c` now.
  template <class F> void ForEachPartner(const Collider* c, F&& fn) const {
    for (const Pair& p : pairs_) {
      if (p.a.get() == c) fn(p.b.get());
      else if (p.b.get() == c) fn(p.a.get());
    }
  }
  std::size_t pairCount() const { return pairs_.size(); }

  // A surface point closer than this counts as touching for a pair that was not touching
  // before; a touching pair lasts while its manifold keeps any point (Bullet keeps them up to
  // its contact-breaking distance, 2 cm), so pairs at rest do not flicker.
  static constexpr float kTouchSlop = 0.001f;

private:
  struct Contact {
    Vec3 point;
    Vec3 normal;  // from b towards a
    float separation;
    float impulse;
  };
  struct Raw {  // one manifold point, already ordered by serial
    uint64_t sa, sb;
    Collider* a;
    Collider* b;
    Contact contact;
  };
  struct Pair {
    uint64_t sa = 0, sb = 0;  // serials, sa < sb
    Ref<Collider> a, b;
    bool trigger = false;
    bool touching = false;
    bool announced = true;  // false while its enter is waiting to be delivered
    uint32_t first = 0, count = 0;  // contacts_[first, first + count)
  };
  enum class Kind : unsigned char { Exit, Enter, Stay };  // delivery order within a step
  struct Event {
    Kind kind;
    Pair pair;
  };

  void Collect(btDispatcher& dispatcher);
  void Diff();
  void Deliver(const Event& e);
  void DeliverSide(const Event& e, bool sideA);
  static bool CanStart(const Event& e);
  Pair* Find(uint64_t sa, uint64_t sb);

  Engine& engine_;
  std::vector<Pair> pairs_;        // touching now, sorted by (sa, sb)
  std::vector<Contact> contacts_;  // of pairs_ and of this step's events
  // scratch, kept to avoid allocations each step
  std::vector<Raw> raw_;
  std::vector<Pair> next_;
  std::vector<Pair> merged_;
  std::vector<Contact> nextContacts_;
  std::vector<Event> events_;
  uint64_t curA_ = 0, curB_ = 0;  // the pair whose event is being delivered
  std::vector<Event> deferred_;   // exits of that pair, delivered once its event is done
};

}  // namespace ks
