// The fuel station and the workshop: what they charge, when they serve and rest, and what
// they leave alone.
#include "engine/prefs/player_prefs.h"
#include "game/world/service_stations.h"
#include "tests/game/stations/station_fixture.h"

namespace ks::stationtest {
namespace {

TEST(StationPrices, SinglePrecisionTruncatedAndBounded) {
  struct Fuel {
    float fuel, max;
    int price;
  };
  for (const Fuel& c : std::vector<Fuel>{{45.67f, 100, 543},  // 543.3: truncated, not rounded
                                         {12.5f, 80, 843},
                                         {0, 100, 1000},
                                         {100, 100, 0},
                                         {-0.4f, 100, 1000},  // a tank run below zero costs no more than empty
                                         {120, 100, 0},
                                         {30, 0, 0}}) {  // a tank without a size: nothing missing
    EXPECT_EQ(FuelPrice(c.fuel, c.max), c.price) << c.fuel << " of " << c.max;
  }
  struct Health {
    int health, price;
  };
  for (const Health& c : std::vector<Health>{{37, 630},
                                             {50, 500},
                                             {99, 9},   // 9.99999 in single precision
                                             {33, 669}, // 669.99994
                                             {0, 1000},
                                             {100, 0},
                                             {200, 0},  // stage 0's bus starts at 200: never a payout
                                             {-30, 1000}}) {
    EXPECT_EQ(RepairPrice(c.health), c.price) << "health " << c.health;
  }
}

class FuelStationTest : public StationTest {
protected:
  void SetUp() override {
    director = MakeDirector();
    MakeNotices();
    bus = MakeBus({0, 0, -40});
    trigger = MakeZone("Pumps", {0, 1, 0});
    station = trigger->AddComponent<FuelScript>();
    station->FuelCanvas = Template("FuelCanvas");
    Step();
  }
  void DriveIn() {
    Place(this->bus->gameObject(), {0, 0, 0});
    Step(2);
  }

  SceneHandler* director;
  Bus_Control* bus;
  Object* trigger;
  FuelScript* station;
};

TEST_F(FuelStationTest, PaidVisitChargesTheMissingShareOrShowsThePrice) {
  struct Case {
    const char* what;
    float fuel;
    int cash;
    bool pays;
    int price;
  };
  for (const Case& c : std::vector<Case>{{"enough cash", 45.67f, 1000, true, 543},
                                         {"cash equal to the price", 45.67f, 543, true, 543},
                                         {"one short", 45.67f, 542, false, 543},
                                         {"full tank", 100, 20, true, 0}}) {
    SCOPED_TRACE(c.what);
    SceneHandler::CurrentStage = 2;
    station->FuelAnimDone = false;
    station->CancelInvoke();
    for (int i = 0; i < 13; ++i) Notice(i)->SetActive(false);
    for (AnimProbe* a : engine.FindObjectsOfType<AnimProbe>()) engine.Destroy(a->gameObject()->root());
    Place(bus->gameObject(), {0, 0, -40});
    Step(2);
    bus->fuel = c.fuel;
    PlayerPrefs::SetInt("TotalCash", c.cash);
    PlayerPrefs::SetInt("TotalXP", 70);

    DriveIn();
    EXPECT_EQ(station->price, c.price);
    EXPECT_TRUE(station->FuelAnimDone);  // resting, paid or not
    EXPECT_EQ(PlayerPrefs::GetInt("TotalXP"), 70);
    if (c.pays) {
      EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), c.cash - c.price);
      EXPECT_TRUE(Notice(4)->activeSelf());
      EXPECT_EQ(TextBelow(Notice(4)), Cat("-", c.price));
      EXPECT_FALSE(Notice(12)->activeSelf());
      EXPECT_EQ(Animations(), 1u);
    } else {
      EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), c.cash);
      EXPECT_TRUE(Notice(12)->activeSelf());
      EXPECT_EQ(TextBelow(Notice(12)->Find("cash")), Cat(c.price));
      EXPECT_FALSE(Notice(4)->activeSelf());
      EXPECT_EQ(Animations(), 0u);
    }
    // The tank is only ever filled by the animation.
    EXPECT_EQ(bus->fuel, c.fuel);
    EXPECT_TRUE(trigger->parent()->activeSelf());  // a fuel station stays in view
  }
}

TEST_F(FuelStationTest, TooLittleCashAndTheStationRestsThirtySeconds) {
  SceneHandler::CurrentStage = 1;
  bus->fuel = 0;
  PlayerPrefs::SetInt("TotalCash", 300);
  DriveIn();
  EXPECT_TRUE(Notice(12)->activeSelf());
  // The player gets the cash meanwhile but stays parked in the zone: no service until the rest is over.
  PlayerPrefs::SetInt("TotalCash", 5000);
  Run(29.9);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 5000);
  EXPECT_EQ(Animations(), 0u);
  Run(0.2);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 4000);
  EXPECT_EQ(Animations(), 1u);
}

TEST_F(FuelStationTest, FreeStationOfStageZeroAddsExperienceEveryThirtySeconds) {
  SceneHandler::CurrentStage = 0;
  bus->fuel = 20;
  PlayerPrefs::SetInt("TotalCash", 10);
  PlayerPrefs::SetInt("TotalXP", 100);
  DriveIn();
  EXPECT_EQ(PlayerPrefs::GetInt("TotalXP"), 150);
  EXPECT_TRUE(XpGot()->activeSelf());
  EXPECT_EQ(Animations(), 1u);
  EXPECT_FALSE(Notice(4)->activeSelf());
  Run(29.8);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalXP"), 150);
  Run(0.4);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalXP"), 200);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 10);
}

TEST_F(FuelStationTest, OnlyThePlayersStandingBusIsServed) {
  SceneHandler::CurrentStage = 1;
  PlayerPrefs::SetInt("TotalCash", 5000);
  struct Case {
    const char* what;
    bool parked;
    float speed;
  };
  for (const Case& c : std::vector<Case>{{"rolling", false, 0}, {"parked but moving", true, 1}}) {
    SCOPED_TRACE(c.what);
    bus->Parked = c.parked;
    bus->Speed = c.speed;
    DriveIn();
    EXPECT_FALSE(station->FuelAnimDone);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 5000);
    Place(bus->gameObject(), {0, 0, -40});
    Step(2);
  }
  // Traffic in the zone is nobody's customer.
  bus->Parked = true;
  bus->Speed = 0;
  Object* car = MakeCar({0, 0, 3});
  Step(3);
  EXPECT_FALSE(station->FuelAnimDone);
  engine.Destroy(car);
  // Nor is the bus when the station has no animation to fill its tank with.
  station->FuelCanvas.reset();
  DriveIn();
  EXPECT_FALSE(station->FuelAnimDone);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 5000);
}

TEST_F(FuelStationTest, ChargeTheStoreDoesNotKeepSellsNothing) {
  SceneHandler::CurrentStage = 1;
  // An unbound store reads 0 cash and refuses every write: a free fill (a full tank) is
  // still a charge to store, and one that does not happen sells nothing.
  PlayerPrefs::Bind(nullptr);
  bus->fuel = 100;
  DriveIn();
  PlayerPrefs::Bind(prefs());
  EXPECT_EQ(Animations(), 0u);
  EXPECT_FALSE(Notice(4)->activeSelf());
}

class WorkshopTest : public StationTest {
protected:
  void SetUp() override {
    MakeDirector();
    MakeNotices();
    bus = MakeBus({0, 0, -40});
    trigger = MakeZone("Service", {0, 1, 0});
    workshop = trigger->AddComponent<HealScript>();
    workshop->HealthCanvas = Template("HealthCanvas");
    Step();
  }

  Bus_Control* bus;
  Object* trigger;
  HealScript* workshop;
};

TEST_F(WorkshopTest, ChargesInEveryStageAndGoesAwayWhileItRests) {
  struct Case {
    int stage, health, cash;
    bool pays;
    int price;
  };
  for (const Case& c : std::vector<Case>{{0, 33, 2000, true, 669},
                                         {3, 99, 9, true, 9},
                                         {2, 50, 499, false, 500},
                                         {0, 200, 0, true, 0}}) {
    SCOPED_TRACE(Cat("stage ", c.stage, " health ", c.health));
    SceneHandler::CurrentStage = c.stage;
    for (AnimProbe* a : engine.FindObjectsOfType<AnimProbe>()) engine.Destroy(a->gameObject()->root());
    Place(bus->gameObject(), {0, 0, -40});
    workshop->RenewIt();
    workshop->CancelInvoke();
    Step(2);
    bus->Health = c.health;
    PlayerPrefs::SetInt("TotalCash", c.cash);

    Place(bus->gameObject(), {0, 0, 0});
    Step(2);
    EXPECT_EQ(workshop->price, c.price);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), c.pays ? c.cash - c.price : c.cash);
    EXPECT_EQ(Animations(), c.pays ? 1u : 0u);
    EXPECT_EQ(Notice(c.pays ? 4 : 12)->activeSelf(), true);
    EXPECT_EQ(bus->Health, c.health);  // repaired by the animation, later
    EXPECT_TRUE(workshop->HealthAnimDone);
    EXPECT_FALSE(trigger->parent()->activeSelf());
    Notice(4)->SetActive(false);
    Notice(12)->SetActive(false);
  }
}

TEST_F(WorkshopTest, ComesBackAfterThirtySecondsAndServesAgain) {
  SceneHandler::CurrentStage = 1;
  bus->Health = 40;
  PlayerPrefs::SetInt("TotalCash", 5000);
  Place(bus->gameObject(), {0, 0, 0});
  Step(2);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 4400);
  Object* service = trigger->parent();
  // Its own scheduled call brings it back although the component itself is inactive.
  Run(29.9);
  EXPECT_FALSE(service->activeSelf());
  EXPECT_EQ(Animations(), 1u);
  // The bus still stands inside: once back, the zone finds it again and serves it at
  // today's price, and rests again.
  bus->Health = 90;
  Run(0.2);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 4300);
  EXPECT_EQ(Animations(), 2u);
  EXPECT_FALSE(service->activeSelf());
  EXPECT_TRUE(workshop->HealthAnimDone);
}

}  // namespace
}  // namespace ks::stationtest
