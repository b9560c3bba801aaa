// The garage door opens in ten 0.1 s steps when the bus's base enters and closes in ten when
// it leaves; other colliders are ignored; a movement under way is reversed, not fought.
#include "game/world/garage_script.h"

#include "tests/game/world/world_fixture.h"

namespace ks::worldtest {
namespace {

class GarageTest : public WorldTest {
protected:
  void SetUp() override {
    garage = Box("Garage", {0, 0, 0}, {6, 4, 10}, /*trigger=*/true);
    door = engine.CreateObject("Door", garage);
    script = garage->AddComponent<GarageScript>();
    Step();
  }
  float z() const { return door->localScale().z; }
  // Frames of 20 ms for `seconds` of game time.
  void Seconds(float seconds) { Step(int(seconds * 50 + 0.5f)); }

  Object* garage = nullptr;
  Object* door = nullptr;
  GarageScript* script = nullptr;
};

TEST_F(GarageTest, FindsItsDoorWhenItAwakes) { EXPECT_EQ(script->door.get(), door); }

TEST_F(GarageTest, OpensWhenTheBusEntersAndClosesWhenItLeaves) {
  Object* bus = Bus({30, 0, 0});
  Step();
  Place(bus, {0, 0, 0});
  Step();  // enter: the first step at once
  EXPECT_FLOAT_EQ(z(), 0.9f);
  Seconds(0.5f);
  EXPECT_NEAR(z(), 0.4f, 1e-5f);
  Seconds(0.6f);
  EXPECT_EQ(z(), 0.0f) << "ten steps end at 0, not one step beyond";
  EXPECT_FALSE(script->IsInvoking("OpenTheDoor"));
  EXPECT_EQ(door->localScale().x, 1.0f);
  EXPECT_EQ(door->localScale().y, 1.0f);

  Place(bus, {30, 0, 0});
  Step();  // exit
  Seconds(1.2f);
  EXPECT_EQ(z(), 1.0f) << "ten closing steps return to exactly 1";
  EXPECT_FALSE(script->IsInvoking("CloseTheDoor"));
}

TEST_F(GarageTest, OnlyTheBusBaseOpensIt) {
  // A car, and a part of the bus that is not its base (the base stays above the zone).
  Object* car = Box("Car", {30, 0, 5}, {2, 2, 2});
  Kinematic(car);
  Object* bus = Bus({30, 4, 0});
  Box("Mirror", {0, -3, 0}, {1, 1, 1}, false, bus);
  Step();
  Place(car, {0, 0, 2});
  Place(bus, {0, 4, 0});
  Step(20);
  EXPECT_EQ(z(), 1.0f);
  EXPECT_FALSE(script->IsInvoking());
}

TEST_F(GarageTest, LeavingHalfwayClosesFromWhereTheDoorIs) {
  Object* bus = Bus({30, 0, 0});
  Step();
  Place(bus, {0, 0, 0});
  Step();
  Seconds(0.4f);  // five steps in all
  const float halfway = z();
  EXPECT_NEAR(halfway, 0.5f, 1e-5f);
  Place(bus, {30, 0, 0});
  Step();
  EXPECT_NEAR(z(), 0.6f, 1e-5f);
  Seconds(2);
  EXPECT_EQ(z(), 1.0f);
  EXPECT_FALSE(script->IsInvoking()) << "no opening chain left fighting the closing one";
}

TEST_F(GarageTest, ReopeningAfterAPartialCloseEndsOpenNotMirrored) {
  Object* bus = Bus({0, 0, 0});
  Step();
  Seconds(1.2f);  // fully open
  Place(bus, {30, 0, 0});
  Step();
  Seconds(0.2f);  // three closing steps
  EXPECT_NEAR(z(), 0.3f, 1e-5f);
  Place(bus, {0, 0, 0});
  Step();
  Seconds(1);
  EXPECT_EQ(z(), 0.0f);
  EXPECT_FALSE(script->IsInvoking());
}

}  // namespace
}  // namespace ks::worldtest
