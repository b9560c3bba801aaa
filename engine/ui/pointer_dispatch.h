// Turns the input's pointers into UI pointer events (see pointer_events.h for what goes
// where). Each pointer id is followed on its own from down to up. Two rules beyond the
// obvious ones:
// - A tap that went down and up within one frame still presses and releases.
// - A press whose object is deactivated or destroyed while held ends at once with a pointer
//   up, so a pedal hidden (or a HUD closed by the pause screen) under a finger is released
//   rather than held for ever; that pointer then does nothing until it lifts.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/ui/pointer_events.h"

namespace ks {

class Engine;
class Object;

class PointerDispatcher {
public:
  // The topmost raycast target under a screen point, or null.
  using HitTest = std::function<Object*(Vec2 screen)>;

  void Process(Engine& engine, const std::vector<Pointer>& pointers, const HitTest& hit);
  // Forgets every pointer without sending anything (the objects are gone: scene switch).
  void Reset() { tracks_.clear(); }

  // The object pointer `id` holds down, if any.
  Object* PressedBy(int id) const;

private:
  struct Track {
    int id = 0;
    Vec2 position{0, 0}, pressPosition{0, 0};
    Ref<Object> hovered, pressed, clickTarget, dragTarget;
    bool seen = false;
    bool pressHeld = false, dragHeld = false;  // went down on something still to be released
  };
  Track* Find(int id);
  PointerEventData DataOf(const Track& t, Vec2 delta) const;
  void Down(Engine& e, Track& t, const HitTest& hit);
  void Move(Engine& e, Track& t, Vec2 delta, const HitTest& hit);
  void Up(Engine& e, Track& t, Vec2 delta, const HitTest& hit);
  void Hover(Engine& e, Track& t, Object* now, const PointerEventData& data);
  void EndIfGone(Engine& e, Track& t);

  std::vector<Track> tracks_;
};

// The nearest object from `o` up through its parents with an enabled handler for `kind`.
Object* FindPointerHandler(Object* o, PointerEventKind kind);
// Sends one event to every enabled handler of it on `o` (`evenIfInactive`: to disabled ones
// too, for the release of a press whose object went away).
void SendPointerEvent(Engine& engine, Object* o, PointerEventKind kind, const PointerEventData& data, bool evenIfInactive = false);

}  // namespace ks
