/*
 * Turns Bullet's contact points into enter, stay and exit callbacks. In a step, Collect groups the
 * points into pairs keyed by the two colliders' serials, Diff compares them with the pairs kept
 * from the step before, and Deliver calls the components on both sides. pairs_ stays sorted by
 * key, which both the comparison and Find depend on. Callbacks may remove colliders in the middle
 * of this, so ColliderRemoved ends their pairs at once and holds back the exit of the pair being
 * delivered.
 */
#include "engine/physics/contacts.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/collider.h"
#include "engine/physics/proxy.h"
#include "engine/physics/rigidbody.h"

namespace ks {

namespace {

// Orders by the first serial, then the second: (2, 9) comes before (3, 4), and that before (3, 5).
bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

// The columns must follow the numeric values of Kind, since DeliverSide passes the kind as an
// index.
const char* CallbackName(bool trigger, int kind) {
  static const char* const kNames[2][3] = {
      {"OnCollisionExit", "OnCollisionEnter", "OnCollisionStay"},
      {"OnTriggerExit", "OnTriggerEnter", "OnTriggerStay"},
  };
  return kNames[trigger ? 1 : 0][kind];
}

}  // namespace

void ContactTracker::Step(btDispatcher& dispatcher) {
  Collect(dispatcher);
  // pairs_ is brought up to date before the first callback, so a collider removed by a callback
  // finds this step's pairs to end.
  Diff();
  // Callbacks may end pairs (removing colliders) but never add events to this list.
  for (std::size_t i = 0; i < events_.size(); ++i) Deliver(events_[i]);
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
  raw_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    // Bullet can keep a manifold for two objects that are near each other but have no contact
    // point.
    if (n == 0) continue;
    const PhysicsProxy* p0 = ProxyOf(m->getBody0());
    const PhysicsProxy* p1 = ProxyOf(m->getBody1());
    if (!p0 || !p1) continue;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // The point's index tells which child of a compound was hit, so one manifold can yield
      // several collider pairs.
      Collider* c0 = p0->ColliderAt(pt.m_index0);
      Collider* c1 = p1->ColliderAt(pt.m_index1);
      if (!c0 || !c1 || c0 == c1 || c0->state_ != Collider::State::In || c1->state_ != Collider::State::In) continue;
      Rigidbody* r0 = c0->attached_.get();
      Rigidbody* r1 = c1->attached_.get();
      // The filter groups already keep these apart; the rules hold even so.
      if (r0 == r1) continue;  // two static colliders, or one body's own colliders
      // A solid pair needs a body that is not kinematic on at least one side; a trigger pair
      // passes with either sort of body.
      if (!c0->isTrigger_ && !c1->isTrigger_ && !(r0 && !r0->isKinematic_) && !(r1 && !r1->isKinematic_)) continue;
      Contact k{ToVec3((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f), ToVec3(pt.m_normalWorldOnB),
                float(pt.getDistance()), float(pt.getAppliedImpulse())};
      // Bullet's normal points from body 1 towards body 0; ours from b towards a.
      if (c0->serial_ < c1->serial_) {
        // The lower serial becomes side a, so a pair has the same key whichever way round Bullet
        // reports it.
        raw_.push_back({c0->serial_, c1->serial_, c0, c1, k});
      } else {
        k.normal = -k.normal;
        raw_.push_back({c1->serial_, c0->serial_, c1, c0, k});
      }
    }
  }
  // Sorting brings together points of one pair from different manifolds. Being stable, it keeps
  // their order, and the first point is the one used for the relative velocity.
  std::stable_sort(raw_.begin(), raw_.end(),
                   [](const Raw& x, const Raw& y) { return KeyLess(x.sa, x.sb, y.sa, y.sb); });

  next_.clear();
  nextContacts_.clear();
  for (std::size_t i = 0; i < raw_.size();) {
    Pair p;
    p.sa = raw_[i].sa;
    p.sb = raw_[i].sb;
    p.a.reset(raw_[i].a);
    p.b.reset(raw_[i].b);
    p.trigger = raw_[i].a->isTrigger_ || raw_[i].b->isTrigger_;
    // Pairs own a range of the shared contact list: with 4 points for the first pair and 2 for the
    // next, the ranges start at 0 and 4. Trigger pairs store no points and have a count of 0.
    p.first = uint32_t(nextContacts_.size());
    std::size_t j = i;
    for (; j < raw_.size() && raw_[j].sa == p.sa && raw_[j].sb == p.sb; ++j) {
      if (raw_[j].contact.separation <= kTouchSlop) p.touching = true;
      if (!p.trigger) nextContacts_.push_back(raw_[j].contact);
    }
    p.count = uint32_t(nextContacts_.size()) - p.first;
    next_.push_back(std::move(p));
    i = j;
  }
}

// Walks two sorted lists side by side. With old pairs (1,2) and (1,4) and new ones (1,2) and
// (1,3), it finds a stay for (1,2), an enter for (1,3) if it touches, and an exit for (1,4).
void ContactTracker::Diff() {
  events_.clear();
  merged_.clear();
  std::size_t i = 0, j = 0;
  while (i < pairs_.size() || j < next_.size()) {
    if (j == next_.size() || (i < pairs_.size() && KeyLess(pairs_[i].sa, pairs_[i].sb, next_[j].sa, next_[j].sb))) {
      events_.push_back({Kind::Exit, pairs_[i]});
      ++i;
    } else if (i == pairs_.size() || KeyLess(next_[j].sa, next_[j].sb, pairs_[i].sa, pairs_[i].sb)) {
      // A new pair starts only once it really touches; Bullet also keeps points a little apart.
      if (next_[j].touching) {
        events_.push_back({Kind::Enter, next_[j]});
        merged_.push_back(next_[j]);
        // Stays false until Deliver starts the enter, so a pair removed before that sends no exit.
        merged_.back().announced = false;
      }
      ++j;
    } else {
      // Touching is not asked for here: a pair goes on while Bullet keeps a point for it, so small
      // gaps do not cause repeated exits and enters.
      events_.push_back({Kind::Stay, next_[j]});
      merged_.push_back(next_[j]);
      ++i;
      ++j;
    }
  }
  pairs_.swap(merged_);
  // The ranges in pairs_ index this list, so the two are swapped together. Exit events still carry
  // old ranges, but DeliverSide does not read points for an exit.
  contacts_.swap(nextContacts_);
  // Relies on Kind being ordered exit, enter, stay; the stable sort keeps key order within a kind.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) { return x.kind < y.kind; });
}

ContactTracker::Pair* ContactTracker::Find(uint64_t sa, uint64_t sb) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(sa, sb), [](const Pair& p, const auto& key) {
    return KeyLess(p.sa, p.sb, key.first, key.second);
  });
  return it != pairs_.end() && it->sa == sa && it->sb == sb ? &*it : nullptr;
}

void ContactTracker::ColliderRemoved(Collider* c, uint64_t serial) {
  // Exits are gathered first and sent after the loop, because a callback may remove another
  // collider and change pairs_. By then the pairs are already erased, so a nested removal cannot
  // send the same exit again.
  std::vector<Event> now;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->sa != serial && it->sb != serial) {
      ++it;
      continue;
    }
    if (it->announced) {
      Event e{Kind::Exit, *it};
      if (it->sa == curA_ && it->sb == curB_)
        deferred_.push_back(std::move(e));  // its current event is still being delivered
      else
        now.push_back(std::move(e));
    }
    it = pairs_.erase(it);
  }
  for (const Event& e : now) Deliver(e);
}

void ContactTracker::Forget(uint64_t serial) {
  // Serial 0 means the collider is neither queued nor in the world, so it has no pairs. Others are
  // dropped here without callbacks.
  if (serial == 0) return;
  auto mine = [&](const Pair& p) { return p.sa == serial || p.sb == serial; };
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), mine), pairs_.end());
}

bool ContactTracker::CanStart(const Event& e) {
  const Collider* a = e.pair.a.get();
  const Collider* b = e.pair.b.get();
  if (!a || !b) return false;
  if (e.kind == Kind::Exit) return true;  // the pair is over: both sides hear it while they exist
  // An enter or stay only while both are still in the world as the same registration (one
  // that left and came back has a new serial, and its old pairs are over).
  return a->serial_ == e.pair.sa && a->state_ == Collider::State::In && b->serial_ == e.pair.sb &&
         b->state_ == Collider::State::In;
}

void ContactTracker::Deliver(const Event& e) {
  if (!CanStart(e)) return;
  // Marked before the callbacks run, so a collider that its own enter callback removes still gets
  // its exit.
  if (e.kind == Kind::Enter)
    if (Pair* p = Find(e.pair.sa, e.pair.sb)) p->announced = true;
  // Deliveries nest when a callback removes a collider, so the outer pair is put back afterwards.
  const uint64_t outerA = curA_, outerB = curB_;
  curA_ = e.pair.sa;
  curB_ = e.pair.sb;
  DeliverSide(e, true);
  DeliverSide(e, false);
  curA_ = outerA;
  curB_ = outerB;
  // Exits of this pair that its own callbacks caused come after it.
  for (std::size_t i = 0; i < deferred_.size();) {
    if (deferred_[i].pair.sa == e.pair.sa && deferred_[i].pair.sb == e.pair.sb) {
      Event exit = std::move(deferred_[i]);
      // Taken off the list before delivery, because the nested Deliver walks deferred_ too.
      deferred_.erase(deferred_.begin() + std::ptrdiff_t(i));
      Deliver(exit);
    } else {
      ++i;
    }
  }
}

void ContactTracker::DeliverSide(const Event& e, bool sideA) {
  Collider* self = sideA ? e.pair.a.get() : e.pair.b.get();
  Collider* other = sideA ? e.pair.b.get() : e.pair.a.get();
  if (!self || !other) return;
  Object* own = self->gameObject();
  Rigidbody* rb = self->attached_.get();
  Object* bodyObject = rb ? rb->gameObject() : nullptr;
  // Otherwise the components of an object holding both collider and body would be called twice.
  if (bodyObject == own) bodyObject = nullptr;

  Collision col;
  if (!e.pair.trigger) {
    col.collider = other;
    col.rigidbody = other->attached_.get();
    col.gameObject = other->gameObject();
    col.thisCollider = self;
    const bool withPoints = e.kind != Kind::Exit;
    if (withPoints) {
      col.contacts.reserve(e.pair.count);
      for (uint32_t k = e.pair.first; k < e.pair.first + e.pair.count && k < contacts_.size(); ++k) {
        const Contact& c = contacts_[k];
        ContactPoint cp;
        cp.point = c.point;
        // Stored normals point towards side a, so side b gets them reversed.
        cp.normal = sideA ? c.normal : -c.normal;
        cp.separation = c.separation;
        cp.thisCollider = self;
        cp.otherCollider = other;
        // Two points with normal (0, 1, 0) and impulses 3 and 2 give side a (0, 5, 0) and side b
        // (0, -5, 0).
        col.impulse += cp.normal * c.impulse;
        col.contacts.push_back(cp);
      }
    }
    const Vec3* at = col.contacts.empty() ? nullptr : &col.contacts[0].point;
    // Dynamic bodies as they were before the step (the impact); kinematic ones as they move
    // in this step.
    auto velocity = [&](const Rigidbody* body) -> Vec3 {
      if (!body) return Vec3(0);
      if (body->isKinematic()) return at ? body->GetPointVelocity(*at) : body->velocity();
      Vec3 v = body->preVelocity_;
      // Adds the speed due to spin at the contact point; an exit has no point and uses the plain
      // velocity.
      if (at) v += glm::cross(body->preAngular_, *at - body->preCenter_);
      return v;
    };
    // A box falling at -5 along y without spin onto static ground gets 0 - (-5) = 5, and the
    // ground gets -5.
    col.relativeVelocity = velocity(col.rigidbody) - velocity(rb);
  }

  const char* what = CallbackName(e.pair.trigger, int(e.kind));
  for (Object* o : {own, bodyObject}) {
    if (!o || o->destroyPending()) continue;  // a side being destroyed hears nothing more
    // The count is read again on every turn, since a callback may add or remove components.
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      // A callback may have destroyed either collider, and other and col hold plain pointers to
      // them, so the rest of this side is dropped.
      if (!e.pair.a.get() || !e.pair.b.get()) return;
      Component* c = o->componentAt(i);
      engine_.Guard(c, what, [&] {
        if (e.pair.trigger) {
          switch (e.kind) {
            case Kind::Enter: c->OnTriggerEnter(*other); break;
            case Kind::Stay: c->OnTriggerStay(*other); break;
            case Kind::Exit: c->OnTriggerExit(*other); break;
          }
        } else {
          switch (e.kind) {
            case Kind::Enter: c->OnCollisionEnter(col); break;
            case Kind::Stay: c->OnCollisionStay(col); break;
            case Kind::Exit: c->OnCollisionExit(col); break;
          }
        }
      });
    }
  }
}

}  // namespace ks
