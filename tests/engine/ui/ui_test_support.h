// Test support for the UI: an engine with input and UI modules, helpers that build canvases
// and elements in code, a recorder component whose operations bindings call, and a
// pointer handler that writes down every event it gets.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace ks::test {

// Records the calls that event bindings make, by operation, in order.
class UiRecorder : public Component {
  KS_COMPONENT(UiRecorder, Component)

public:
  std::vector<std::string> calls;
  std::vector<Object*> objects;     // arguments of Swap
  std::vector<float> values;        // arguments of SetFloat
  std::vector<Vec2> positions;      // pointer positions of Pointer
  void Pressed() { calls.push_back("Pressed"); }
  void Released() { calls.push_back("Released"); }
  void Clicked() { calls.push_back("Clicked"); }
  void Swap(Object* self) {
    calls.push_back("Swap");
    objects.push_back(self);
    if (onSwap) onSwap(self);
  }
  void SetFloat(float v) {
    calls.push_back("SetFloat");
    values.push_back(v);
  }
  void Pointer(const PointerEventData& e) {
    calls.push_back("Pointer");
    positions.push_back(e.position);
  }
  std::function<void(Object*)> onSwap;
};

// Writes "<object>.<event>@x,y" for each pointer event.
class PointerProbe : public Component, public PointerHandler {
  KS_COMPONENT(PointerProbe, Component)

public:
  std::vector<std::string> events;
  std::vector<PointerEventData> data;
  unsigned mask = kAllPointerEvents;
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnPointerEnter(const PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }
  unsigned HandledPointerEvents() const override { return mask; }
  int Count(const std::string& what) const;
  // The data of the first event of this kind, or null.
  const PointerEventData* First(const std::string& what) const;

private:
  void Note(const char* what, const PointerEventData& e);
};

// A binding that calls `operation` of UiRecorder on `target`, with an optional fixed argument.
EventBinding Bind(Object* target, const std::string& operation);

class UiFixture : public ::testing::Test {
protected:
  UiFixture();
  void SetScreen(Vec2 size) { input->SetScreenSize(size); }
  // A canvas at the scene root with the default 1280x720 reference.
  Object* MakeCanvas(const std::string& name = "Canvas");
  // An element under `parent` with a UIRect (and an image when `image`).
  Object* MakeRect(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f}, bool image = true);
  // An element anchored at a point of its parent: `position` from that point, `size` units.
  Object* MakeBox(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    return MakeRect(parent, name, anchor, anchor, position, size);
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  Vec2 Center(Object* o) { return *ui->ScreenCenterOf(*o); }
  void Down(int id, Vec2 p) { input->QueuePointerDown(id, p); }
  void Move(int id, Vec2 p) { input->QueuePointerMove(id, p); }
  void Up(int id, Vec2 p) { input->QueuePointerUp(id, p); }
  // Down, a frame, up, a frame.
  void Tap(Vec2 p, int id = 0);

  Engine engine;
  Input* input = nullptr;
  UISystem* ui = nullptr;
};

}  // namespace ks::test
