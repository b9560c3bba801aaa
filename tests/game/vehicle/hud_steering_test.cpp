// The steering wheel: the angle a finger turns it by around its centre, the lock, the dead
// zone at the centre, the spring back after release, and its centre on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/vehicle/hud_fixture.h"

namespace ks::hudtest {
namespace {

class Wheel : public HudFixture {
protected:
  void SetUp() override { Build(0); }
  // The screen point at `deg` clockwise from straight up, `radius` pixels from the centre.
  Vec2 At(float deg, float radius = 100) const {
    const float r = deg * kDeg2Rad;
    return wheel->centerPoint + Vec2(radius * std::sin(r), radius * std::cos(r));
  }
  static PointerEventData Data(Vec2 p) {
    PointerEventData d;
    d.position = p;
    return d;
  }
  void Press(Vec2 p) { wheel->PressEvent(Data(p)); }
  void Drag(Vec2 p) { wheel->DragEvent(Data(p)); }
  void Release(Vec2 p) { wheel->ReleaseEvent(Data(p)); }
  // Drags from `from` to `to` degrees (either way) in steps of at most 10.
  void DragAround(float from, float to, float radius = 100) {
    const int steps = int(std::ceil(std::abs(to - from) / 10));
    for (int i = 1; i <= steps; ++i) Drag(At(from + (to - from) * float(i) / float(steps), radius));
  }
};

TEST_F(Wheel, ItsCentreIsTheImagesCentreOnScreen) {
  EXPECT_EQ(wheel->centerPoint, Center(wheelImage));
  EXPECT_EQ(wheel->rectT.get(), wheelImage->GetComponent<UIRect>());
  // A pivot off the middle does not move the centre.
  wheelImage->GetComponent<UIRect>()->Pivot({0, 0}).At({50, 50});
  wheel->UpdateRect();
  EXPECT_EQ(wheel->centerPoint, Vec2(200, 200));
}

TEST_F(Wheel, AFingerTurnsItByTheAngleItSweepsAroundTheCentre) {
  struct Path {
    const char* what;
    float from, to;  // degrees clockwise from up; 0..180 the right half, 180..360 the left
    float expect;
  };
  const Path paths[] = {
      {"down the right half, top to bottom", 0, 179, 179},
      {"up the right half", 170, 20, -150},
      {"down the left half, top to bottom", 360, 181, -179},
      {"up the left half", 190, 340, 150},
      {"a full turn clockwise hits the lock", 0, 359, 200},
      {"a full turn anticlockwise hits the other lock", 359, 1, -200},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    wheel->wheelAngle = 0;
    Press(At(p.from));
    EXPECT_TRUE(wheel->wheelBeingHeld);
    DragAround(p.from, p.to);
    EXPECT_NEAR(wheel->wheelAngle, p.expect, 1e-3);
    EXPECT_NEAR(wheel->GetClampedValue(), p.expect / 200, 1e-5);
    EXPECT_NEAR(wheel->GetAngle(), p.expect, 1e-3);
    Release(At(p.to));
    EXPECT_FALSE(wheel->wheelBeingHeld);
  }
}

TEST_F(Wheel, TheDeadZoneTurnsNothingButKeepsTrackOfTheFinger) {
  Press(At(0));
  Drag(At(150, 15));  // inside 20 pixels: the angle is noted, the wheel stays
  EXPECT_EQ(wheel->wheelAngle, 0);
  EXPECT_NEAR(wheel->wheelPrevAngle, 150, 1e-3);
  Drag(At(160));  // out again: only the 10 degrees since then count
  EXPECT_NEAR(wheel->wheelAngle, 10, 1e-3);
  // Exactly 20 pixels is still inside.
  Drag(At(170, 20));
  EXPECT_NEAR(wheel->wheelAngle, 10, 1e-3);
  // The release position counts like a drag.
  Release(At(175));
  EXPECT_NEAR(wheel->wheelAngle, 15, 1e-3);
}

TEST_F(Wheel, ReleasedItSpringsBackToTheCentreAtItsReturnSpeed) {
  for (float start : {100.0f, -100.0f}) {
    SCOPED_TRACE(start);
    wheel->wheelAngle = start;
    Run(0.25);
    EXPECT_NEAR(wheel->wheelAngle, start / 2, 0.01);
    Run(0.25);
    EXPECT_EQ(wheel->wheelAngle, 0) << "100 degrees take half a second at 200 a second";
    EXPECT_NEAR(wheelImage->localEulerAngles().z, 0, 1e-3);
  }
  // While held it stays where the finger left it.
  Press(At(0));
  DragAround(0, 90);
  Run(1);
  EXPECT_NEAR(wheel->wheelAngle, 90, 1e-3);
  EXPECT_NEAR(wheelImage->localEulerAngles().z, 270, 1e-3);
}

TEST_F(Wheel, AWheelWithoutLockReadsCentred) {
  wheel->maximumSteeringAngle = 0;
  wheel->wheelAngle = 0;
  EXPECT_EQ(wheel->GetClampedValue(), 0);
}

}  // namespace
}  // namespace ks::hudtest
