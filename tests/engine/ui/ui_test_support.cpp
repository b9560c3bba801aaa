/*
 * Gives UI tests a small engine plus two ways of seeing what the UI did: a component that event
 * bindings call by operation name, and one that logs the pointer events it receives. The fixture
 * installs the UI and then looks up the input module, and the helpers add rects and images to
 * objects in that engine. Pointer helpers only queue input, so a Frame has to follow before a test
 * reads the results.
 */
#include "tests/engine/ui/ui_test_support.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace ks::test {

void UiRecorder::Reflect(ClassBuilder<UiRecorder>& c) {
  c.Op("Pressed", &UiRecorder::Pressed)
      .Op("Released", &UiRecorder::Released)
      .Op("Clicked", &UiRecorder::Clicked)
      .Op("Swap", &UiRecorder::Swap)
      .Op("SetFloat", &UiRecorder::SetFloat)
      .Op("Pointer", &UiRecorder::Pointer);
}
KS_DEFINE_COMPONENT(UiRecorder)

void PointerProbe::Reflect(ClassBuilder<PointerProbe>&) {}
KS_DEFINE_COMPONENT(PointerProbe)

void PointerProbe::Note(const char* what, const PointerEventData& e) {
  // Both vectors grow together, so index i in each describes the same event. A press on "Box" by
  // pointer 0 is logged as "Box.down#0".
  events.push_back(Cat(object().name(), ".", what, "#", e.pointerId));
  data.push_back(e);
}

int PointerProbe::Count(const std::string& what) const {
  int n = 0;
  for (const std::string& e : events)
    if (e.find("." + what + "#") != std::string::npos) ++n;
  return n;
}

const PointerEventData* PointerProbe::First(const std::string& what) const {
  // The result points into data, so a later event can leave it dangling when the vector grows.
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].find("." + what + "#") != std::string::npos) return &data[i];
  return nullptr;
}

EventBinding Bind(Object* target, const std::string& operation) {
  EventBinding b;
  b.target.reset(target);
  b.component = "UiRecorder";
  b.operation = operation;
  return b;
}

UiFixture::UiFixture() {
  UiRecorder::StaticClass();
  PointerProbe::StaticClass();
  ui = &InstallUI(engine, KS_SOURCE_DIR);
  input = engine.module<Input>();
}

Object* UiFixture::MakeCanvas(const std::string& name) {
  Object* c = engine.CreateObject(name);
  c->AddComponent<Canvas>();
  return c;
}

Object* UiFixture::MakeRect(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
                            Vec2 pivot, bool image) {
  Object* o = engine.CreateObject(name, parent);
  o->AddComponent<UIRect>()->Anchor(anchorMin, anchorMax).Pivot(pivot).At(position).Size(size);
  if (image) o->AddComponent<UIImage>();
  return o;
}

void UiFixture::Tap(Vec2 p, int id) {
  Down(id, p);
  // The frame in between puts the press and the release in different frames.
  Frame();
  Up(id, p);
  Frame();
}

}  // namespace ks::test
