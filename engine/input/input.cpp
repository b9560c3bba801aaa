/*
 * Collects key and pointer events and turns them into the state that readers see. The Queue
 * methods only append; OnFrameStart clears the last frame's edges and movement, replays the queue
 * in arrival order, then advances the smoothed axes and the tilt emulation from the resulting
 * keys. Between two such calls the key, pointer and axis getters keep giving the same answers.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace ks {

void Input::QueueKey(std::string_view name, bool down) { queue_.push_back({Event::Key, std::string(name), down}); }
void Input::QueuePointerDown(int id, Vec2 p) { queue_.push_back({Event::Down, {}, true, id, p}); }
void Input::QueuePointerMove(int id, Vec2 p) { queue_.push_back({Event::Move, {}, true, id, p}); }
void Input::QueuePointerUp(int id, Vec2 p) { queue_.push_back({Event::Up, {}, false, id, p}); }

bool Input::GetKey(std::string_view n) const {
  auto it = held_.find(n);
  return it != held_.end() && it->second;
}
bool Input::GetKeyDown(std::string_view n) const { return downThisFrame_.count(n) != 0; }
bool Input::GetKeyUp(std::string_view n) const { return upThisFrame_.count(n) != 0; }

const Pointer* Input::pointer(int id) const {
  for (const auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

float Input::GetAxisRaw(std::string_view name) const {
  // Each side counts once however many of its keys are held: Right with D gives 1, Right with Left
  // gives 0.
  if (name == "Horizontal")
    return float((GetKey("Right") || GetKey("D")) - (GetKey("Left") || GetKey("A")));
  if (name == "Vertical") return float((GetKey("Up") || GetKey("W")) - (GetKey("Down") || GetKey("S")));
  if (name == "Mouse X") return mouseX_;
  return 0;
}

float Input::GetAxis(std::string_view name) const {
  if (name == "Mouse X") return mouseX_;
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::OnFrameStart(Engine& engine) {
  downThisFrame_.clear();
  upThisFrame_.clear();
  // Pointers that ended last frame are gone; the rest are stationary until they move.
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.phase == Pointer::Phase::Ended; }),
                  pointers_.end());
  for (auto& p : pointers_) {
    p.phase = Pointer::Phase::Stationary;
    p.delta = {0, 0};
  }
  mouseX_ = 0;
  std::vector<Event> events;
  // The swap leaves queue_ empty, so an event queued from here on waits for the next frame.
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Key:
        // Edges are judged against held_ before it is updated, so a repeated down while the key is
        // held makes no new edge. A press and release within one batch sets both edges and leaves
        // the key not held.
        if (e.down && !GetKey(e.key)) downThisFrame_[e.key] = true;
        if (!e.down && GetKey(e.key)) upThisFrame_[e.key] = true;
        held_[e.key] = e.down;
        break;
      case Event::Down: {
        auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](auto& p) { return p.id == e.id; });
        if (it != pointers_.end()) {
          it->position = e.pos;
          it->phase = Pointer::Phase::Began;
        } else {
          pointers_.push_back({e.id, e.pos, {0, 0}, Pointer::Phase::Began});
        }
        break;
      }
      case Event::Move:
        for (auto& p : pointers_)
          if (p.id == e.id) {
            p.delta += e.pos - p.position;
            p.position = e.pos;
            // Began outlasts a move in the same frame, so a new pointer is not mistaken for one
            // that was already there.
            if (p.phase != Pointer::Phase::Began) p.phase = Pointer::Phase::Moved;
            if (e.id == 0) mouseX_ += (p.delta.x) * 0.1f;
          }
        break;
      case Event::Up:
        for (auto& p : pointers_)
          if (p.id == e.id) {
            p.delta += e.pos - p.position;
            p.position = e.pos;
            p.phase = Pointer::Phase::Ended;
          }
        break;
    }
  }
  // Axes move toward their raw value at 3 units a second and snap back through zero.
  const float dt = engine.time().unscaledDeltaTime();
  for (const char* axis : {"Horizontal", "Vertical"}) {
    float target = GetAxisRaw(axis);
    float& v = axes_[axis];
    // With v at 0.5, target -1 and dt 0.02, v drops to 0 and then steps by 0.06 to -0.06. With no
    // key held the target is 0, so v glides back instead of snapping; min and max stop it exactly
    // at the target.
    if (target != 0 && v * target < 0) v = 0;
    float step = 3.0f * dt;
    if (v < target) v = std::min(target, v + step);
    else if (v > target) v = std::max(target, v - step);
  }
  if (tiltKeys_) {
    // Desktop tilt: the bracket keys lean the device left and right.
    float lean = float(GetKey("RightBracket") - GetKey("LeftBracket"));
    // Written every frame while the emulation is on, replacing what SetAcceleration stored. One
    // key gives an x of 0.5 or -0.5, both together give 0.
    acceleration_ = Vec3(lean * 0.5f, -0.87f, -0.5f);
  }
}

}  // namespace ks
