// Find rules: the world-wide finds see active objects only; a child by name, path or index
// is found also when inactive.
#include "probe.h"

namespace ks::test {
namespace {

// Level (active)
//   Bus (active)          tag Player
//     Wheel (inactive)
//       Nut
//     Door
//   Depot (inactive)       tag Respawn
//     Spare               tag Player
// Hud (active)            tag Respawn
class FindTest : public CoreTest {
protected:
  FindTest() {
    level = engine.CreateObject("Level");
    bus = engine.CreateObject("Bus", level);
    bus->SetTag("Player");
    wheel = engine.CreateObject("Wheel", bus);
    nut = engine.CreateObject("Nut", wheel);
    door = engine.CreateObject("Door", bus);
    depot = engine.CreateObject("Depot", level);
    depot->SetTag("Respawn");
    spare = engine.CreateObject("Spare", depot);
    spare->SetTag("Player");
    hud = engine.CreateObject("Hud");
    hud->SetTag("Respawn");
    wheel->SetActive(false);
    depot->SetActive(false);
  }
  Object *level, *bus, *wheel, *nut, *door, *depot, *spare, *hud;
};

TEST_F(FindTest, FindByNameOrPathSeesActiveObjectsOnly) {
  const std::vector<std::pair<std::string, Object*>> cases = {
      {"Level", level}, {"Bus", bus},       {"Door", door},           {"Hud", hud},
      {"Wheel", nullptr}, {"Nut", nullptr}, {"Depot", nullptr},       {"Spare", nullptr},
      {"Level/Bus", bus}, {"/Level/Bus/Door", door}, {"Level/Bus/Wheel", nullptr}, {"Level/Bus/Wheel/Nut", nullptr},
      {"Nobody", nullptr}, {"", nullptr},   {"Bus/Door", nullptr},  // a path starts at a root
  };
  for (const auto& [query, want] : cases) EXPECT_EQ(engine.Find(query), want) << "Find(\"" << query << "\")";
}

TEST_F(FindTest, FindWithTagSeesActiveObjectsOnly) {
  EXPECT_EQ(engine.FindWithTag("Player"), bus);
  EXPECT_EQ(engine.FindWithTag("Respawn"), hud);
  EXPECT_EQ(engine.FindGameObjectsWithTag("Player"), (std::vector<Object*>{bus}));
  EXPECT_EQ(engine.FindWithTag("Nobody"), nullptr);
  bus->SetActive(false);
  EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
  depot->SetActive(true);
  EXPECT_EQ(engine.FindWithTag("Player"), spare);
  EXPECT_EQ(engine.FindGameObjectsWithTag("Respawn"), (std::vector<Object*>{depot, hud}));
}

TEST_F(FindTest, AChildByNameOrPathOrIndexIsFoundWhenInactive) {
  struct Case {
    Object* from;
    std::string path;
    Object* want;
  };
  const std::vector<Case> cases = {
      {bus, "Wheel", wheel},     {bus, "Wheel/Nut", nut}, {level, "Bus/Wheel/Nut", nut}, {level, "Depot/Spare", spare},
      {bus, "Nut", nullptr},     // only direct children by name
      {bus, "#0", wheel},        {bus, "#1", door},       {level, "#1/#0", spare},       {bus, "#2", nullptr},
      {bus, "#x", nullptr},      {bus, "", nullptr},      {bus, "Door/Nothing", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(c.from->Find(c.path), c.want) << c.from->name() << "->Find(\"" << c.path << "\")";
  EXPECT_EQ(bus->GetChild(0), wheel);
  EXPECT_EQ(bus->GetChild(1), door);
  EXPECT_EQ(bus->GetChild(2), nullptr);
  EXPECT_EQ(depot->childCount(), 1u);
}

TEST_F(FindTest, FindPathWalksFromTheRootsAndSeesInactiveObjects) {
  const std::vector<std::pair<std::string, Object*>> cases = {
      {"/Level/Bus/Wheel/Nut", nut}, {"/Level/Depot", depot}, {"/#0/#1/#0", spare}, {"/#1", hud},
      {"/#0/Bus/#0", wheel},         {"Level", level},        {"/#2", nullptr},     {"/#x", nullptr},
      {"/#", nullptr},               {"/", nullptr},          {"/Bus", nullptr},    {"/Level/Nothing", nullptr},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(engine.FindPath(path), want) << "FindPath(\"" << path << "\")";
  EXPECT_EQ(nut->Path(), "/Level/Bus/Wheel/Nut");
}

TEST_F(FindTest, AnObjectBeingDestroyedIsFoundUntilTheEndOfTheFrame) {
  engine.Destroy(bus);
  EXPECT_EQ(engine.Find("Bus"), bus);
  Frames(1);
  EXPECT_EQ(engine.Find("Bus"), nullptr);
  EXPECT_EQ(engine.Find("Door"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
  EXPECT_EQ(level->childCount(), 1u);
}

// Find by name looks the name up instead of walking the world; what it returns must stay
// what the walk from the roots would meet first.
TEST_F(FindTest, FindByNameFollowsRenamesCopiesAndSceneOrder) {
  door->SetName("Hatch");
  EXPECT_EQ(engine.Find("Door"), nullptr);
  EXPECT_EQ(engine.Find("Hatch"), door);

  // Two "Hatch": the one first in scene order (roots in order, parents before children)
  // while both are visible, the other one while only it is.
  Object* second = engine.CreateObject("Hatch", hud);
  EXPECT_EQ(engine.Find("Hatch"), door);
  bus->SetActive(false);
  EXPECT_EQ(engine.Find("Hatch"), second);
  bus->SetActive(true);
  wheel->SetName("Hatch");  // inactive: never seen
  nut->SetName("Hatch");
  EXPECT_EQ(engine.Find("Hatch"), door);
  door->SetName("Door");
  EXPECT_EQ(engine.Find("Hatch"), second);
  engine.Destroy(second);
  Frames(1);
  EXPECT_EQ(engine.Find("Hatch"), nullptr);
  wheel->SetActive(true);
  EXPECT_EQ(engine.Find("Hatch"), wheel);

  // A copy of a live object enters under its new name; the original keeps its own.
  Object* copy = engine.Instantiate(*door);
  EXPECT_EQ(engine.Find("Door(Clone)"), copy);
  EXPECT_EQ(engine.Find("Door"), door);
}

TEST_F(FindTest, ChildrenOfAnObjectBeingDeactivatedAreNotFoundFromItsDisable) {
  Probe* p = bus->AddComponent<Probe>();
  Object* seen = door;
  p->hooks["OnDisable"] = [&](Probe& self) { seen = self.engine().Find("Door"); };
  bus->SetActive(false);
  EXPECT_EQ(seen, nullptr);
}

TEST_F(FindTest, FindObjectOfTypeHonoursIncludeInactive) {
  Probe* onWheel = wheel->AddComponent<Probe>();
  EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Probe>(true), onWheel);
  Probe* onDoor = door->AddComponent<Probe>();
  EXPECT_EQ(engine.FindObjectOfType<Probe>(), onDoor);
  EXPECT_EQ(engine.FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(bus->GetComponentInChildren<Probe>(), onDoor);
}

}  // namespace
}  // namespace ks::test
