/*
 * Follows each pointer id through a Track and turns its changes into handler calls. Process first
 * ends presses whose object has gone, then runs Down, Move or Up for each listed pointer, and
 * finally releases and drops tracks that are over. Targets for press, click and drag are chosen
 * once in Down and kept until Up or EndIfGone clears them, while the hovered object is looked up
 * again on each move.
 */
#include "engine/ui/pointer_dispatch.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace ks {

namespace {

// PointerHandler is a sibling base of Component, so only a dynamic_cast can reach it. `out` is
// written only on success.
bool Takes(Component* c, PointerEventKind kind, bool evenIfInactive, PointerHandler*& out) {
  auto* h = dynamic_cast<PointerHandler*>(c);
  if (!h || !(h->HandledPointerEvents() & kind)) return false;
  if (!evenIfInactive && !c->isActiveAndEnabled()) return false;
  out = h;
  return true;
}

const char* NameOf(PointerEventKind k) {
  switch (k) {
    case kPointerDown: return "OnPointerDown";
    case kPointerUp: return "OnPointerUp";
    case kPointerClick: return "OnPointerClick";
    case kPointerDrag: return "OnDrag";
    case kPointerEnter: return "OnPointerEnter";
    case kPointerExit: return "OnPointerExit";
    default: return "pointer event";
  }
}

}  // namespace

Object* FindPointerHandler(Object* o, PointerEventKind kind) {
  for (; o; o = o->parent()) {
    // An inactive object is passed over, but the walk goes on to its parents.
    if (!o->activeInHierarchy()) continue;
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      PointerHandler* h = nullptr;
      if (Takes(o->componentAt(i), kind, false, h)) return o;
    }
  }
  return nullptr;
}

void SendPointerEvent(Engine& engine, Object* o, PointerEventKind kind, const PointerEventData& data, bool evenIfInactive) {
  if (!o) return;
  // A handler may add components to this object: walk by index and re-check each time.
  for (std::size_t i = 0; i < o->componentCount(); ++i) {
    Component* c = o->componentAt(i);
    PointerHandler* h = nullptr;
    if (!Takes(c, kind, evenIfInactive, h)) continue;
    engine.Guard(c, NameOf(kind), [&] {
      switch (kind) {
        case kPointerDown: h->OnPointerDown(data); break;
        case kPointerUp: h->OnPointerUp(data); break;
        case kPointerClick: h->OnPointerClick(data); break;
        case kPointerDrag: h->OnDrag(data); break;
        case kPointerEnter: h->OnPointerEnter(data); break;
        case kPointerExit: h->OnPointerExit(data); break;
        default: break;
      }
    });
  }
}

PointerDispatcher::Track* PointerDispatcher::Find(int id) {
  for (Track& t : tracks_)
    if (t.id == id) return &t;
  return nullptr;
}

// Null for an unknown id and for a pointer that pressed nothing. An object that has just gone
// inactive is still returned until the next Process.
Object* PointerDispatcher::PressedBy(int id) const {
  for (const Track& t : tracks_)
    if (t.id == id) return t.pressed.get();
  return nullptr;
}

PointerEventData PointerDispatcher::DataOf(const Track& t, Vec2 delta) const {
  PointerEventData d;
  d.pointerId = t.id;
  d.position = t.position;
  d.delta = delta;
  d.pressPosition = t.pressPosition;
  d.pressed = t.pressed;
  d.current = t.hovered;
  return d;
}

// Compares the two parent chains and tells only the objects that differ. Moving from a button's
// label to its icon, both children of the button, sends exit to the label and enter to the icon;
// the button hears nothing.
void PointerDispatcher::Hover(Engine& e, Track& t, Object* now, const PointerEventData& data) {
  Object* before = t.hovered.get();
  if (before == now) return;
  std::vector<Object*> oldChain, newChain;
  for (Object* o = before; o; o = o->parent()) oldChain.push_back(o);
  for (Object* o = now; o; o = o->parent()) newChain.push_back(o);
  // Switched before any event goes out, so `current` names the new object in exit events too.
  t.hovered.reset(now);
  PointerEventData d = data;
  d.current = t.hovered;
  for (Object* o : oldChain)
    if (std::find(newChain.begin(), newChain.end(), o) == newChain.end()) SendPointerEvent(e, o, kPointerExit, d);
  // Walked in reverse so that parents are entered before their children; exits above run from the
  // child outwards.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end()) SendPointerEvent(e, *it, kPointerEnter, d);
}

void PointerDispatcher::Down(Engine& e, Track& t, const HitTest& hit) {
  Object* target = hit(t.position);
  t.pressPosition = t.position;
  Hover(e, t, target, DataOf(t, {0, 0}));
  Object* pressed = FindPointerHandler(target, kPointerDown);
  t.clickTarget.reset(FindPointerHandler(target, kPointerClick));
  // An object that handles clicks but not downs still counts as pressed, so PressedBy reports it
  // and EndIfGone watches it.
  if (!pressed) pressed = t.clickTarget.get();
  t.pressed.reset(pressed);
  t.dragTarget.reset(FindPointerHandler(target, kPointerDrag));
  // The flags remember that something was held even after its reference has become null. Without
  // them EndIfGone could not tell a destroyed target from a press on nothing.
  t.pressHeld = pressed != nullptr;
  t.dragHeld = t.dragTarget.get() != nullptr;
  SendPointerEvent(e, pressed, kPointerDown, DataOf(t, {0, 0}));
}

void PointerDispatcher::Move(Engine& e, Track& t, Vec2 delta, const HitTest& hit) {
  Hover(e, t, hit(t.position), DataOf(t, delta));
  // Drag goes to the target chosen at the press, wherever the pointer is now.
  if (Object* d = t.dragTarget.get(); d && d->activeInHierarchy()) SendPointerEvent(e, d, kPointerDrag, DataOf(t, delta));
}

// The order is hover, up, click, then exit from everything, since a lifted pointer is over
// nothing.
void PointerDispatcher::Up(Engine& e, Track& t, Vec2 delta, const HitTest& hit) {
  Object* over = hit(t.position);
  Hover(e, t, over, DataOf(t, delta));
  // Taken after the hover update and before the references are cleared, so handlers see both the
  // pressed object and the one lifted over.
  const PointerEventData data = DataOf(t, delta);
  SendPointerEvent(e, t.pressed.get(), kPointerUp, data);
  // Compares click handlers, not raw hits: pressing a button's label and lifting over its icon
  // still clicks the button.
  if (Object* c = t.clickTarget.get(); c && FindPointerHandler(over, kPointerClick) == c) SendPointerEvent(e, c, kPointerClick, data);
  Hover(e, t, nullptr, data);
  t.pressHeld = t.dragHeld = false;
  t.pressed.reset();
  t.clickTarget.reset();
  t.dragTarget.reset();
}

void PointerDispatcher::EndIfGone(Engine& e, Track& t) {
  if (t.pressHeld) {
    Object* p = t.pressed.get();
    if (p && p->activeInHierarchy()) return;
    // The object is inactive here, so the normal check would refuse the release; evenIfInactive
    // lets it through. No click follows.
    if (p) SendPointerEvent(e, p, kPointerUp, DataOf(t, {0, 0}), true);
    // Nothing is held any more: this pointer is done with the UI until it lifts.
    t.pressHeld = t.dragHeld = false;
    t.pressed.reset();
    t.clickTarget.reset();
    // With all three references cleared, later moves and the lift of this pointer yield only enter
    // and exit events.
    t.dragTarget.reset();
  } else if (t.dragHeld) {
    // Reached when only a drag handler was found. It never got a down, so it is dropped without an
    // up.
    Object* d = t.dragTarget.get();
    if (d && d->activeInHierarchy()) return;
    t.dragHeld = false;
    t.dragTarget.reset();
  }
}

void PointerDispatcher::Process(Engine& engine, const std::vector<Pointer>& pointers, const HitTest& hit) {
  for (Track& t : tracks_) {
    // Cleared for every track first; whatever is still false after the pointer loop was not listed
    // by the input this frame.
    t.seen = false;
    EndIfGone(engine, t);
  }
  for (const Pointer& p : pointers) {
    // Looked up afresh for each pointer, because push_back below can move the tracks and leave an
    // older address dangling.
    Track* t = Find(p.id);
    if (p.phase == Pointer::Phase::Began) {
      if (t) {
        // Down again without an up: the first press ends where it was.
        Up(engine, *t, {0, 0}, hit);
      } else {
        tracks_.push_back({});
        t = &tracks_.back();
        t->id = p.id;
      }
      t->position = p.position;
      t->seen = true;
      Down(engine, *t, hit);
      continue;
    }
    if (!t) {
      tracks_.push_back({});
      t = &tracks_.back();
      t->id = p.id;
      t->position = p.position;
      t->seen = true;
      // Down and up inside one frame: a tap. A pointer first seen moving went down before
      // the UI was listening and is left alone.
      if (p.phase == Pointer::Phase::Ended) {
        Down(engine, *t, hit);
        Up(engine, *t, {0, 0}, hit);
      }
      continue;
    }
    t->seen = true;
    const bool moved = p.position != t->position;
    t->position = p.position;
    // A move in the same frame as the lift is sent first, so the drag target gets the last stretch
    // before the up. A pointer that stays put sends no drag.
    if (moved) Move(engine, *t, p.delta, hit);
    if (p.phase == Pointer::Phase::Ended) Up(engine, *t, p.delta, hit);
  }
  // Ended pointers and pointers the input no longer lists are finished.
  for (Track& t : tracks_)
    if (!t.seen) Up(engine, t, {0, 0}, hit);
  // Erased only after the loops above have run Up on these tracks, so nothing is forgotten while
  // still held.
  tracks_.erase(std::remove_if(tracks_.begin(), tracks_.end(),
                               [&](const Track& t) {
                                 if (!t.seen) return true;
                                 for (const Pointer& p : pointers)
                                   if (p.id == t.id) return p.phase == Pointer::Phase::Ended;
                                 return true;
                               }),
                 tracks_.end());
}

}  // namespace ks
