// Pointer events: each finger is followed on its own, events go to the topmost target, a
// drag stays with the element that got the down, and non-interactable buttons ignore taps.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

class Pointers : public UiFixture {
protected:
  void SetUp() override {
    SetScreen({1280, 720});
    canvas = MakeCanvas();
    canvas->SetTag("Canvas");
    recorder = canvas->AddComponent<UiRecorder>();
    // The HUD's pedal: pressed and released through scene bindings.
    pedal = MakeBox(canvas, "Acclerator", {1, 0}, {-100, 120}, {120, 180});
    auto* trigger = pedal->AddComponent<EventTrigger>();
    trigger->onPointerDown.bindings.push_back(Bind(canvas, "Pressed"));
    trigger->onPointerUp.bindings.push_back(Bind(canvas, "Released"));
    // The steering wheel: a game component that handles the pointer itself.
    wheel = MakeBox(canvas, "Steering", {0, 0}, {200, 200}, {300, 300});
    wheelProbe = wheel->AddComponent<PointerProbe>();
    Frame();
  }

  Object* canvas = nullptr;
  Object* pedal = nullptr;
  Object* wheel = nullptr;
  UiRecorder* recorder = nullptr;
  PointerProbe* wheelProbe = nullptr;
};

TEST_F(Pointers, APedalHeldByOneFingerWhileAnotherTurnsTheWheel) {
  const Vec2 pedalAt = Center(pedal), wheelAt = Center(wheel);
  Down(0, pedalAt);
  Frame();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Pressed"});

  // The second finger grabs the wheel and turns it; the first keeps the pedal down.
  Down(1, wheelAt + Vec2(0, 100));
  Frame();
  for (int i = 1; i <= 4; ++i) {
    Move(1, wheelAt + Vec2(30.0f * i, 100.0f - 25.0f * i));
    Frame();
  }
  // Far off the wheel, the drag still belongs to it.
  Move(1, {900, 650});
  Frame();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Pressed"});
  EXPECT_EQ(ui->PressedBy(0), pedal);
  EXPECT_EQ(ui->PressedBy(1), wheel);

  Up(1, {900, 650});
  Frame();
  EXPECT_EQ(wheelProbe->Count("down"), 1);
  EXPECT_EQ(wheelProbe->Count("drag"), 5);
  EXPECT_EQ(wheelProbe->Count("up"), 1);
  EXPECT_EQ(wheelProbe->Count("click"), 0) << "released off the wheel";
  for (const PointerEventData& e : wheelProbe->data) EXPECT_EQ(e.pointerId, 1) << "the pedal's finger never reaches the wheel";
  const PointerEventData* drag = wheelProbe->First("drag");
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->pressed.get(), wheel);
  EXPECT_EQ(drag->position, wheelAt + Vec2(30, 75));
  EXPECT_EQ(drag->delta, Vec2(30, -25));
  EXPECT_EQ(drag->pressPosition, wheelAt + Vec2(0, 100));
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Pressed"}) << "the pedal is still held";

  Up(0, pedalAt + Vec2(400, 0));  // lifted after sliding off: still its release
  Frame();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Pressed", "Released"}));
  EXPECT_EQ(ui->PressedBy(0), nullptr);
}

TEST_F(Pointers, BindingsMayTakeThePointerData) {
  auto* trigger = wheel->AddComponent<EventTrigger>();
  trigger->onDrag.bindings.push_back(Bind(canvas, "Pointer"));
  wheelProbe->mask = kPointerDown | kPointerUp;  // the probe lets drags pass to the trigger
  Down(0, Center(wheel));
  Frame();
  Move(0, Center(wheel) + Vec2(10, 20));
  Frame();
  ASSERT_EQ(recorder->positions.size(), 1u);
  EXPECT_EQ(recorder->positions[0], Center(wheel) + Vec2(10, 20));
}

TEST_F(Pointers, ATapInsideOneFrameStillPressesAndReleases) {
  Down(0, Center(pedal));
  Up(0, Center(pedal));
  Frame();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Pressed", "Released"}));
}

TEST_F(Pointers, AHeldPedalThatIsHiddenIsReleased) {
  Down(0, Center(pedal));
  Frame();
  pedal->SetActive(false);  // plane mode hides the pedals under the finger
  Frame();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Pressed", "Released"}));
  Up(0, Center(pedal));
  Frame();
  EXPECT_EQ(recorder->calls.size(), 2u) << "released once";
}

TEST_F(Pointers, TheTopmostTargetWins) {
  Object* back = MakeBox(canvas, "Back", {0.5f, 0.5f}, {0, 0}, {300, 300});
  Object* front = MakeBox(canvas, "Front", {0.5f, 0.5f}, {50, 0}, {300, 300});
  auto* backProbe = back->AddComponent<PointerProbe>();
  auto* frontProbe = front->AddComponent<PointerProbe>();
  // A child draws after its parent: on top of it, below the parent's later siblings.
  Object* badge = MakeBox(back, "Badge", {0, 0.5f}, {30, 0}, {40, 40});
  Frame();
  const Vec2 mid{640, 360};
  EXPECT_EQ(ui->Raycast(engine, mid), front);
  EXPECT_EQ(ui->Raycast(engine, {510, 360}), badge);
  EXPECT_EQ(ui->Raycast(engine, {500, 250}), back);

  Tap(mid);
  EXPECT_EQ(frontProbe->Count("click"), 1);
  EXPECT_EQ(backProbe->Count("down"), 0);
  // A tap on the badge bubbles to its parent's handler.
  Tap({510, 360});
  EXPECT_EQ(backProbe->Count("click"), 1);
  EXPECT_EQ(backProbe->First("click")->current.get(), badge);

  // A graphic that is no raycast target lets pointers through.
  front->GetComponent<UIImage>()->raycastTarget = false;
  EXPECT_EQ(ui->Raycast(engine, mid), back);
  // A canvas with a higher sorting order covers one made earlier.
  Object* overlay = MakeCanvas("Overlay");
  overlay->GetComponent<Canvas>()->sortingOrder = 1;
  Object* cover = MakeBox(overlay, "Cover", {0.5f, 0.5f}, {0, 0}, {100, 100});
  EXPECT_EQ(ui->Raycast(engine, mid), cover);
  overlay->GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(ui->Raycast(engine, mid), back);
  // Equal orders: the later canvas in the hierarchy is on top.
  overlay->GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(ui->Raycast(engine, mid), cover);
}

TEST_F(Pointers, ANonInteractableButtonIgnoresTapsAndStillCoversWhatIsBelow) {
  Object* under = MakeBox(canvas, "Under", {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* underProbe = under->AddComponent<PointerProbe>();
  Object* b = MakeBox(canvas, "Next", {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* button = b->AddComponent<Button>();
  button->onClick.bindings.push_back(Bind(canvas, "Clicked"));
  auto* image = b->GetComponent<UIImage>();

  button->SetInteractable(false);
  EXPECT_EQ(image->tint(), button->disabledColor);
  Tap(Center(b));
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_EQ(image->tint(), button->disabledColor) << "a press does not light it up";
  EXPECT_TRUE(underProbe->events.empty());

  button->SetInteractable(true);
  Down(0, Center(b));
  Frame();
  EXPECT_EQ(image->tint(), button->pressedColor);
  Up(0, Center(b));
  Frame();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Clicked"});
  EXPECT_EQ(image->tint(), button->normalColor);

  // Released somewhere else: no click.
  Down(0, Center(b));
  Frame();
  Move(0, {10, 700});
  Frame();
  Up(0, {10, 700});
  Frame();
  EXPECT_EQ(recorder->calls.size(), 1u);
  // The harness's click and a scene's call by name go through the same rule.
  button->SetInteractable(false);
  ASSERT_TRUE(button->CallOperation("Press", {}));
  EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(Pointers, AFailingHandlerCostsALogLineNotTheOtherPointers) {
  recorder->calls.clear();
  auto* trigger = wheel->AddComponent<EventTrigger>();
  EventBinding broken = Bind(canvas, "NoSuchOperation");
  trigger->onPointerDown.bindings.push_back(broken);
  wheelProbe->mask = 0;
  Log::SetEcho(false);
  Down(0, Center(wheel));
  Down(1, Center(pedal));
  Frame();
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("NoSuchOperation"));
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Pressed"});
}

}  // namespace
}  // namespace ks::test
