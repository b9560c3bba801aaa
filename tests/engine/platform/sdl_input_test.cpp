// The SDL event pump: synthetic SDL events (SDL_PushEvent) become Input's keys and pointers
// as the game reads them in the next frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_input.h"

namespace ks {
namespace {

// Finger positions arrive as fractions of the window, so pixels come within rounding.
::testing::AssertionResult Near(Vec2 got, Vec2 want) {
  if (glm::length(got - want) < 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << "), want (" << want.x << ", " << want.y << ")";
}

class SdlPump : public ::testing::Test {
protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << "no SDL events: " << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The pump before Input, as the runners add them.
    events = &engine.AddModule(std::make_unique<SdlEventModule>());
    input = &engine.AddModule(std::make_unique<Input>());
    input->SetScreenSize({1000, 500});
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  static void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Frame() { engine.Frame(1.0 / 60); }
  const Pointer* P(int id) const { return input->pointer(id); }

  Engine engine;
  SdlEventModule* events = nullptr;
  Input* input = nullptr;
};

TEST_F(SdlPump, EachFingerIsItsOwnPointerSoTwoCanBeHeldAtOnce) {
  // One finger holds the pedal (bottom right), another takes the wheel (bottom left).
  Finger(SDL_FINGERDOWN, 71, 0.9f, 0.8f);
  Finger(SDL_FINGERDOWN, 72, 0.1f, 0.8f);
  Frame();
  ASSERT_EQ(input->touchCount(), 2);
  ASSERT_TRUE(P(1) && P(2));
  EXPECT_TRUE(Near(P(1)->position, {900, 100})) << "pixels with the origin at the bottom-left";
  EXPECT_TRUE(Near(P(2)->position, {100, 100}));
  EXPECT_EQ(P(1)->phase, Pointer::Phase::Began);

  // The wheel finger turns while the pedal finger stays put.
  Finger(SDL_FINGERMOTION, 72, 0.2f, 0.7f);
  Frame();
  EXPECT_EQ(P(1)->phase, Pointer::Phase::Stationary);
  EXPECT_EQ(P(2)->phase, Pointer::Phase::Moved);
  EXPECT_TRUE(Near(P(2)->delta, {100, 50}));

  // The pedal lifts; a new touch takes the number it left, the wheel finger keeps its own.
  Finger(SDL_FINGERUP, 71, 0.9f, 0.8f);
  Frame();
  EXPECT_EQ(P(1)->phase, Pointer::Phase::Ended);
  Finger(SDL_FINGERDOWN, 73, 0.5f, 0.5f);
  Frame();
  ASSERT_TRUE(P(1) && P(2));
  EXPECT_TRUE(Near(P(1)->position, {500, 250}));
  EXPECT_EQ(P(2)->phase, Pointer::Phase::Stationary);
  // A motion of a finger SDL never reported down is not a pointer.
  Finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(input->touchCount(), 2);
}

TEST_F(SdlPump, TheMouseIsPointerZeroWhileAButtonIsHeld) {
  Mouse(SDL_MOUSEMOTION, 10, 10);
  Frame();
  EXPECT_EQ(input->touchCount(), 0) << "hovering is not touching";
  Mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
  Mouse(SDL_MOUSEMOTION, 260, 100);
  Frame();
  ASSERT_TRUE(P(0));
  EXPECT_TRUE(Near(P(0)->position, {260, 400}));
  Mouse(SDL_MOUSEBUTTONUP, 260, 100);
  Frame();
  EXPECT_EQ(P(0)->phase, Pointer::Phase::Ended);

  // Mouse events SDL makes up from a touch are dropped: the finger is already a pointer.
  Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
  Mouse(SDL_MOUSEBUTTONDOWN, 500, 250, SDL_TOUCH_MOUSEID);
  Frame();
  Frame();
  EXPECT_EQ(input->touchCount(), 1);
  EXPECT_EQ(P(0), nullptr);
}

TEST_F(SdlPump, KeysArriveByTheNamesInputReads) {
  const struct {
    SDL_Scancode code;
    const char* name;
  } keys[] = {{SDL_SCANCODE_A, "A"},         {SDL_SCANCODE_D, "D"},         {SDL_SCANCODE_LEFT, "Left"},
              {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_AC_BACK, "Escape"}, {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"},
              {SDL_SCANCODE_7, "7"},         {SDL_SCANCODE_0, "0"},         {SDL_SCANCODE_F5, "F5"}};
  for (const auto& k : keys) EXPECT_EQ(SdlInputPump::KeyName(k.code), k.name);
  EXPECT_EQ(SdlInputPump::KeyName(SDL_SCANCODE_KP_9), "") << "keys the game has no name for are dropped";

  Key(SDL_KEYDOWN, SDL_SCANCODE_D);
  Frame();
  EXPECT_TRUE(input->GetKeyDown("D"));
  EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1);
  Key(SDL_KEYDOWN, SDL_SCANCODE_D, /*repeat=*/true);
  Frame();
  EXPECT_FALSE(input->GetKeyDown("D")) << "a key repeat is no new press";
  EXPECT_TRUE(input->GetKey("D"));
  Key(SDL_KEYUP, SDL_SCANCODE_D);
  Frame();
  EXPECT_TRUE(input->GetKeyUp("D"));
  EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0);
}

TEST_F(SdlPump, LosingTheFocusLiftsEverythingHeld) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  Finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f);
  Frame();
  ASSERT_TRUE(input->GetKey("W"));
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  Frame();
  EXPECT_FALSE(input->GetKey("W"));
  EXPECT_EQ(P(1)->phase, Pointer::Phase::Ended);
}

TEST_F(SdlPump, WithoutSensorsTheKeysTiltAndTurnTheDevice) {
  Frame();  // the pump looks for sensors on its first frame
  ASSERT_FALSE(events->pump().hasAccelerometer()) << "this test is for a machine without sensors";
  Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHTBRACKET);
  Key(SDL_KEYDOWN, SDL_SCANCODE_PAGEUP);
  Frame();
  EXPECT_GT(input->acceleration().x, 0.1f) << "the right bracket leans the device right";
  EXPECT_GT(input->gyroRotationRate().x, 0.5f);
  Key(SDL_KEYUP, SDL_SCANCODE_PAGEUP);
  Frame();
  EXPECT_EQ(input->gyroRotationRate().x, 0);
}

TEST_F(SdlPump, ClosingTheWindowAsksToQuitAndResizingSetsTheScreen) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 800;
  e.window.data2 = 600;
  SDL_PushEvent(&e);
  Frame();
  EXPECT_EQ(input->screenSize(), Vec2(800, 600));
  EXPECT_FALSE(events->quitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  Frame();
  EXPECT_TRUE(events->quitRequested());
}

}  // namespace
}  // namespace ks
