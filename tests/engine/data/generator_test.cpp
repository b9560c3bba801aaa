// Generators add children under their entry's object, the same ones for the same seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/data/generator.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/data/data_test_util.h"

namespace ks::fixture {
namespace {

// A row of lamps along x, each nudged by the seed's random sequence.
bool LampRow(const nlohmann::json& p, Object& parent, std::string& error) {
  // The order of the tests matters: the key must exist before p["count"] reads it from a const
  // object, and it must be an integer before get<int>, so 2.5 is refused rather than cut to 2. The
  // comma expression sets error and returns false.
  if (!p.contains("count") || !p["count"].is_number_integer() || p["count"].get<int>() < 0 || p["count"].get<int>() > 1000)
    return error = "\"count\" must be a whole number from 0 to 1000", false;
  const float spacing = p.value("spacing", 10.0f);
  // The seed is read without a check, so it has to be among the parameters even when the file
  // gives none.
  SeededRandom rng(p["seed"].get<uint64_t>());
  for (int i = 0; i < p["count"].get<int>(); ++i) {
    Object* lamp = parent.AddChild(std::make_unique<Object>("Lamp" + std::to_string(i)));
    // With a spacing of 8, Lamp3 stands at 3 * 8 = 24 along x, moved by less than or up to 1
    // either way.
    lamp->SetLocalPosition(Vec3(float(i) * spacing + rng.Range(-1, 1), 0, rng.Range(-1, 1)));
    lamp->AddComponent<Fx_Stop>()->Number = rng.RangeInt(1, 6);
  }
  return true;
}

// The Bus refers to /Street/Lamp3, which is nowhere in the text and exists only once the generator
// has run. Loading this scene therefore proves that references are resolved after generation.
std::string Street(int seed) {
  return R"({"scene": "Street", "objects": [
    {"name": "Street", "position": [0, 0, 100], "generate": "Fx_LampRow", "seed": )" +
         std::to_string(seed) + R"(, "count": 5, "spacing": 8,
     "children": [ {"name": "Sign"} ]},
    {"name": "Bus", "components": [ {"type": "Fx_Driver", "next": {"ref": "/Street/Lamp3"}} ]} ]})";
}

class Generators : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    RegisterGenerator("Fx_LampRow", LampRow);
  }
  // Sign carries no Fx_Stop and is skipped, so only generated children are compared, by position
  // and number.
  std::vector<std::pair<Vec3, int>> Lamps(const SceneTemplate& t) {
    std::vector<std::pair<Vec3, int>> out;
    for (Object* c : t.roots[0]->Children())
      if (auto* s = c->GetComponent<Fx_Stop>()) out.emplace_back(c->localPosition(), s->Number);
    return out;
  }
  AssetStore store;
};

TEST_F(Generators, AddChildrenAfterTheEntrysOwnAndTheFileCanReferToThem) {
  std::string err;
  auto t = ReadSceneText(Street(7), "Street.scene.json", store, err);
  ASSERT_TRUE(t) << err;
  Object* street = t->roots[0].get();
  // Sign from the file plus the five lamps.
  ASSERT_EQ(street->childCount(), 6u);
  EXPECT_EQ(street->GetChild(0)->name(), "Sign");
  EXPECT_EQ(street->GetChild(1)->name(), "Lamp0");
  EXPECT_EQ(street->localPosition(), Vec3(0, 0, 100));
  EXPECT_EQ(t->roots[1]->GetComponent<Fx_Driver>()->next.get(), street->Find("Lamp3")->GetComponent<Fx_Stop>());
}

TEST_F(Generators, TheSameSeedGivesTheSameContentAndAnotherSeedOther) {
  std::string err;
  auto a = ReadSceneText(Street(7), "Street.scene.json", store, err);
  auto b = ReadSceneText(Street(7), "Street.scene.json", store, err);
  auto c = ReadSceneText(Street(8), "Street.scene.json", store, err);
  ASSERT_TRUE(a && b && c) << err;
  EXPECT_EQ(Lamps(*a), Lamps(*b));
  // One differing position or number is enough; the two rows need not differ in every lamp.
  EXPECT_NE(Lamps(*a), Lamps(*c));
  EXPECT_EQ(Lamps(*a).size(), 5u);
}

TEST_F(Generators, ASeedDefaultsToZero) {
  std::string err;
  std::string text = Street(0);
  auto withZero = ReadSceneText(text, "Street.scene.json", store, err);
  // The text `"seed": 0,` is 10 characters long, and cutting it with its comma leaves valid JSON.
  // If Street spells it differently, find returns npos and replace throws.
  text.replace(text.find("\"seed\": 0,"), 10, "");
  auto without = ReadSceneText(text, "Street.scene.json", store, err);
  ASSERT_TRUE(withZero && without) << err;
  EXPECT_EQ(Lamps(*withZero), Lamps(*without));
}

// Generated cities must match on every platform: the sequence is pinned, not the library's.
TEST(SeededRandom, SequenceIsPinned) {
  // A change to the algorithm alters every generated scene, and this first value for seed 0 is
  // where it shows.
  SeededRandom r(0);
  EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFull);
  SeededRandom s(7);
  for (int i = 0; i < 1000; ++i) {
    float f = s.Range(-2, 3);
    // Range leaves out its upper bound, while RangeInt includes both ends.
    EXPECT_GE(f, -2.0f);
    EXPECT_LT(f, 3.0f);
    int k = s.RangeInt(1, 6);
    EXPECT_GE(k, 1);
    EXPECT_LE(k, 6);
  }
  EXPECT_EQ(SeededRandom(5).RangeInt(4, 4), 4);
  // An upper bound below the lower one gives the lower one.
  EXPECT_EQ(SeededRandom(5).RangeInt(4, 2), 4);
}

}  // namespace
}  // namespace ks::fixture
