// Reading the fixture scene and prefab from files and instantiating them into an engine.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/data/data_test_util.h"

namespace ks::fixture {
namespace {

// Turns scene, prefab and build-list files into objects and checks the result. SetUp registers the
// fixture classes and a clip loader and installs the data readers on a new engine, so a
// FixtureScene test can load by name through the engine or its asset store. Objects are then
// looked up by path and compared by pointer, which shows whether a reference reached the right
// copy. The plain tests at the end need no engine: they call the reading functions on files in a
// TempDir or on text held in the code.
class FixtureScene : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    engine.assets().RegisterLoader(FxClip::kAssetType, FxClipLoader());
    InstallDataReaders(engine, FixtureDataRoot());
  }
  Engine engine;
};

TEST_F(FixtureScene, ObjectsTransformsAndFieldsArriveInTheWorld) {
  std::string err;
  ASSERT_TRUE(engine.scenes().LoadNow("Fixture", &err)) << err;
  EXPECT_EQ(engine.scenes().activeScene(), "Fixture");

  Object* bus = engine.FindPath("/Bus");
  ASSERT_NE(bus, nullptr);
  EXPECT_TRUE(bus->inWorld());
  EXPECT_EQ(bus->tag(), "Player");
  EXPECT_NEAR(bus->localPosition().y, 0.5f, 1e-6f);
  // Angles get a wider tolerance than the position, 1e-3 against 1e-6, so rounding in the rotation
  // does not fail the test.
  EXPECT_NEAR(bus->localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(bus->localScale(), Vec3(1, 2, 1));
  auto* driver = bus->GetComponent<Fx_Driver>();
  ASSERT_NE(driver, nullptr);
  EXPECT_FLOAT_EQ(driver->Fuel, 80);
  // Compared by pointer with the Wheel found in the world, so a reference still aimed at the
  // template's Wheel would fail here.
  EXPECT_EQ(driver->Target.get(), engine.FindPath("/Bus/Wheel"));
}

TEST_F(FixtureScene, PrefabInstancesTakeOverridesAndKeepTheirInnerReferences) {
  std::string err;
  ASSERT_TRUE(engine.scenes().LoadNow("Fixture", &err)) << err;
  Object* s1 = engine.FindPath("/Stops/S1");
  Object* s2 = engine.FindPath("/Stops/S2");
  ASSERT_TRUE(s1 && s2);
  EXPECT_EQ(s1->tag(), "BusStop");
  EXPECT_EQ(s1->localPosition(), Vec3(10, 0, 0));
  EXPECT_FALSE(s2->activeSelf());
  auto* stop1 = s1->GetComponent<Fx_Stop>();
  auto* stop2 = s2->GetComponent<Fx_Stop>();
  ASSERT_TRUE(stop1 && stop2);
  EXPECT_EQ(s1->componentCount(), 1u) << "the override must change the prefab's component, not add one";
  EXPECT_EQ(stop1->Number, 1);
  // Two different numbers from one prefab show that an override on one instance does not spill
  // over to the other.
  EXPECT_EQ(stop2->Number, 9);
  // Each copy's Sign is its own child, not the prefab's or the other copy's.
  EXPECT_EQ(stop1->Sign.get(), engine.FindPath("/Stops/S1/Sign"));
  EXPECT_EQ(stop2->Sign.get(), engine.FindPath("/Stops/S2/Sign"));
  EXPECT_EQ(engine.FindPath("/Stops/S1/Sign")->localPosition(), Vec3(0, 2, 0));
}

// The driver and the stop sit under different roots and point at each other; after loading
// both references must reach the live copies, never the template.
TEST_F(FixtureScene, ReferencesAcrossRootsReachTheLiveCopies) {
  std::string err;
  ASSERT_TRUE(engine.scenes().LoadNow("Fixture", &err)) << err;
  auto* driver = engine.FindPath("/Bus")->GetComponent<Fx_Driver>();
  auto* stop = engine.FindPath("/Stops/S1")->GetComponent<Fx_Stop>();
  ASSERT_TRUE(driver && stop);
  EXPECT_EQ(driver->next.get(), stop);
  EXPECT_EQ(stop->driver.get(), driver);
  // Asserted rather than expected, because the next lines index both entries.
  ASSERT_EQ(driver->levels.size(), 2u);
  EXPECT_EQ(driver->levels[0].StartPosition.get(), engine.FindPath("/Stops/S1"));
  EXPECT_EQ(driver->levels[1].StartPosition.get(), engine.FindPath("/Stops/S2"));
}

TEST_F(FixtureScene, ListOfRecordsKeepsDefaultsForFieldsNotGiven) {
  std::string err;
  // Reads the file without the scene manager, so nothing is instantiated and the result stays a
  // template.
  auto t = ReadSceneFile(FixtureDataRoot() / "scenes/Fixture.scene.json", engine.assets(), err);
  ASSERT_TRUE(t) << err;
  auto* driver = t->roots[0]->GetComponent<Fx_Driver>();
  ASSERT_EQ(driver->levels.size(), 2u);
  EXPECT_EQ(driver->levels[0].LevelXP, 100);
  // The first record falls back to the default label while the second gives its own, so
  // neighbouring records must not share values.
  EXPECT_EQ(driver->levels[0].Label, "none");
  EXPECT_EQ(driver->levels[1].LevelXP, 250);
  EXPECT_EQ(driver->levels[1].Label, "second");
  // The template is detached and was never woken.
  EXPECT_FALSE(t->roots[0]->inWorld());
}

TEST_F(FixtureScene, BuildListAndPrefabAssetsComeFromTheDataFolder) {
  EXPECT_EQ(engine.scenes().buildList(), (std::vector<std::string>{"Fixture", "Second"}));
  // Build indices count from zero in list order: Fixture is 0 and Second is 1.
  EXPECT_EQ(engine.scenes().BuildIndexOf("Second"), 1);

  std::string err;
  auto prefab = engine.assets().Get<Prefab>("Stop", &err);
  ASSERT_TRUE(prefab) << err;
  Object* a = engine.Instantiate(*prefab);
  // Two copies of one asset: each Sign is compared with the child found under its own copy, so a
  // reference left on the prefab or on the other copy fails.
  Object* b = engine.Instantiate(*prefab);
  EXPECT_EQ(a->GetComponent<Fx_Stop>()->Sign.get(), a->Find("Sign"));
  EXPECT_EQ(b->GetComponent<Fx_Stop>()->Sign.get(), b->Find("Sign"));
}

TEST(BuildList, WithoutBuildJsonTheScenesFoundAreListedByName) {
  TempDir dir;
  dir.Write("scenes/Zeta.scene.json", R"({"scene": "Zeta"})");
  dir.Write("scenes/Alpha.scene.json", R"({"scene": "Alpha"})");
  dir.Write("scenes/notes.txt", "not a scene");
  // Zeta was written first, so Alpha in front proves sorting by name and not by creation;
  // notes.txt is passed over.
  EXPECT_EQ(ReadBuildList(dir.path()), (std::vector<std::string>{"Alpha", "Zeta"}));

  // The missing file below is meant to be logged, so echo is off until the end of the test; the
  // log can still be searched.
  Log::SetEcho(false);
  dir.Write("scenes/build.json", R"(["Zeta", "Missing", "Alpha"])");
  // Cleared so that the message looked for below can only come from the next read.
  Log::Clear();
  // A listed scene without a file keeps its place, so later build indices do not shift.
  EXPECT_EQ(ReadBuildList(dir.path()), (std::vector<std::string>{"Zeta", "Missing", "Alpha"}));
  EXPECT_TRUE(Log::Contains("'Missing' has no file"));

  dir.Write("scenes/build.json", R"(["Zeta", "../../etc/passwd"])");
  // One entry that is a path rejects the whole list, not just that entry: Zeta alone is not
  // returned, and the sorted folder listing takes over.
  EXPECT_EQ(ReadBuildList(dir.path()), (std::vector<std::string>{"Alpha", "Zeta"}));
  // Valid JSON that is not an array falls back to the folder listing in the same way.
  dir.Write("scenes/build.json", R"({"scenes": []})");
  EXPECT_EQ(ReadBuildList(dir.path()), (std::vector<std::string>{"Alpha", "Zeta"}));
  Log::SetEcho(true);
}

TEST(ReadSceneFile, FileNameAndSceneNameMustAgree) {
  TempDir dir;
  dir.Write("scenes/Town.scene.json", R"({"scene": "Village", "objects": []})");
  AssetStore store;
  std::string err;
  EXPECT_FALSE(ReadSceneFile(dir.path() / "scenes/Town.scene.json", store, err));
  EXPECT_NE(err.find("Town.scene.json"), std::string::npos) << err;
  // The message must give both the file and the name found inside it, so the mismatch can be
  // traced from the log alone.
  EXPECT_NE(err.find("\"Village\" does not match"), std::string::npos) << err;

  EXPECT_FALSE(ReadSceneFile(dir.path() / "scenes/Absent.scene.json", store, err));
  // err still held the Town message before this call, so finding Absent shows that the second
  // failure reported itself.
  EXPECT_NE(err.find("Absent.scene.json"), std::string::npos) << err;
}

TEST(ReadSceneText, ChildIndexPicksAmongSiblingsThatShareAName) {
  RegisterFixtureClasses();
  AssetStore store;
  std::string err;
  auto t = ReadSceneText(R"({"scene": "S", "objects": [
      {"name": "Row", "children": [ {"name": "Lamp"}, {"name": "Lamp", "position": [5, 0, 0]} ]},
      {"name": "D", "components": [ {"type": "Fx_Driver", "Target": {"ref": "/Row/#1"}} ]} ]})",
                         "S.scene.json", store, err);
  ASSERT_TRUE(t) << err;
  auto* d = t->roots[1]->GetComponent<Fx_Driver>();
  // The index in "#1" counts from zero, so "/Row/#1" is the second Lamp, the one at x = 5. The
  // reference resolves inside the template, with no engine involved.
  EXPECT_EQ(d->Target.get(), t->roots[0]->GetChild(1));
}

}  // namespace
}  // namespace ks::fixture
