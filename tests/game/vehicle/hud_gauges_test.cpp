// The HUD's gauges: fuel, bus health, speed, the passenger-satisfaction meter with its face,
// and the windscreen cracks of the cockpit dashboard.
#include <gtest/gtest.h>

#include "tests/game/vehicle/hud_fixture.h"

namespace ks::hudtest {
namespace {

class Gauges : public HudFixture {
protected:
  void SetUp() override { Build(0); }
  Object* dash() { return hud->Dashboard.get(); }
};

TEST_F(Gauges, FuelHealthAndSpeed) {
  busCtl->fuel = 25;
  busCtl->MaxFuel = 50;
  busCtl->Health = 70;
  busCtl->Speed = 12;
  hud->SpeedText2->text = "old";
  hud->UpdateInfo();
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(hud->FuelBar2->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(hud->HealthBar2->fillAmount(), 0.7f);
  EXPECT_EQ(hud->SpeedText->text, "36");
  EXPECT_EQ(hud->SpeedText2->text, "old") << "the dashboard's speed is written only while it shows";
  EXPECT_FLOAT_EQ(hud->SpeedBar->fillAmount(), 12 / kitTopSpeed);

  dash()->SetActive(true);
  hud->UpdateInfo();
  EXPECT_EQ(hud->SpeedText2->text, "36");

  // Health above the scale and fuel below empty stay inside the bars; a tank the level has
  // not sized yet reads empty rather than dividing by zero.
  busCtl->Health = 200;
  busCtl->fuel = -4;
  hud->UpdateInfo();
  EXPECT_FLOAT_EQ(hud->HealthBar2->fillAmount(), 1);
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0);
  busCtl->fuel = 10;
  busCtl->MaxFuel = 0;
  hud->UpdateInfo();
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0);
}

TEST_F(Gauges, TheSatisfactionFaceTurnsAtFifteenAndThirtyBumps) {
  UIImage* face = hud->SmiliesImage.get();
  struct Step {
    int bumps;
    float fill;
    std::size_t sprite;
  };
  const Step steps[] = {
      {0, 1, 4},
      {14, 16.0f / 30, 4},  // between half and full the face is left as it was
      {15, 0.5f, 5},
      {29, 1.0f / 30, 5},
      {30, 0, 6},
      {45, 0, 6},  // further bumps keep the meter empty
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.bumps);
    CanvasControlls::CustomerStatisfactionlevel = s.bumps;
    hud->UpdateInfo();
    EXPECT_FLOAT_EQ(hud->HealthBar->fillAmount(), s.fill);
    EXPECT_EQ(face->sprite, gearSprites[s.sprite]);
  }
  // Recovering from unhappy to between half and full keeps the unhappy face.
  CanvasControlls::CustomerStatisfactionlevel = 10;
  hud->UpdateInfo();
  EXPECT_EQ(face->sprite, gearSprites[6]);
}

TEST_F(Gauges, CracksByHealthBandOnlyOnTheDashboard) {
  Object* glass[4] = {hud->Glass1.get(), hud->Glass2.get(), hud->Glass3.get(), hud->Glass4.get()};
  auto showing = [&] {
    int shown = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (glass[i]->activeSelf()) shown = i, ++count;
    return count > 1 ? 99 : shown;
  };
  dash()->SetActive(true);
  struct Case {
    int health;
    int crack;  // -1 none
  };
  const Case cases[] = {{100, -1}, {81, -1}, {80, 0}, {61, 0}, {60, 1}, {41, 1},
                        {40, 2},   {1, 2},   {0, 3},  {-7, 3}, {81, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    busCtl->Health = c.health;
    hud->UpdateInfo();
    EXPECT_EQ(showing(), c.crack);
  }

  // Hidden dashboard: no crack at any health.
  busCtl->Health = 30;
  hud->UpdateInfo();
  ASSERT_EQ(showing(), 2);
  dash()->SetActive(false);
  for (int health : {80, 30, 0}) {
    busCtl->Health = health;
    hud->UpdateInfo();
    EXPECT_EQ(showing(), -1) << health;
  }
}

}  // namespace
}  // namespace ks::hudtest
