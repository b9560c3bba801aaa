// What is written reads back to the same tree, and writing that again gives the same text.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/data/scene_reader.h"
#include "engine/data/scene_writer.h"
#include "tests/engine/data/data_test_util.h"

namespace ks::fixture {
namespace {

// Writes objects as JSON, reads the text back and checks that nothing was lost. The fixture puts a
// Stop prefab, held as text, into an asset store, and Cycle does the read, write, read, write
// sequence that two of the tests build on. The other two write a live object out of an engine, and
// a prefab by itself. RootsOf gives the writer borrowed pointers, so the template they come from
// must outlive them.
std::vector<Object*> RootsOf(const SceneTemplate& t) {
  std::vector<Object*> r;
  for (auto& o : t.roots) r.push_back(o.get());
  return r;
}

class RoundTrip : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    // The inner reference starts at the prefab's own root, "/Stop/Sign", so it has to be rewritten
    // when an instance has another name or parent.
    prefabs.texts["Stop"] = R"({"prefab": {"name": "Stop", "tag": "BusStop",
        "components": [{"type": "Fx_Stop", "Number": 9, "Sign": {"ref": "/Stop/Sign"}}], "children": [{"name": "Sign"}]}})";
    prefabs.Install(store);
  }
  // Reads `text`, writes it, reads that and writes again: both writings must agree.
  std::unique_ptr<SceneTemplate> Cycle(const std::string& text, std::string& written) {
    std::string err;
    // Text may be read under a file name that differs from its scene name: Zoo and D pass here as
    // A and B, while ReadSceneFile refuses such a mismatch.
    auto first = ReadSceneText(text, "A.scene.json", store, err);
    EXPECT_TRUE(first) << err;
    // ASSERT macros return nothing and cannot be used in a function with a result, so a failure is
    // recorded above and null is returned for the caller to assert on.
    if (!first) return nullptr;
    written = WriteSceneJson(first->name, RootsOf(*first));
    auto second = ReadSceneText(written, "B.scene.json", store, err);
    EXPECT_TRUE(second) << err << "\n" << written;
    if (!second) return nullptr;
    // Equal text from both writings means that the first one lost nothing the writer can express
    // and that its output is stable.
    EXPECT_EQ(WriteSceneJson(second->name, RootsOf(*second)), written);
    // The second template is returned, so the callers check values that have been through the
    // writer and not just the hand-written input.
    return second;
  }
  // Members are destroyed in reverse order, so prefabs outlives the store it was installed into.
  MemoryPrefabs prefabs;
  AssetStore store;
};

TEST_F(RoundTrip, EveryKindOfFieldSurvives) {
  const std::string text = R"({"scene": "Zoo", "objects": [
    {"name": "Z", "tag": "Animal", "active": false, "position": [0.1, -2, 3.25], "rotation": [10, 20, 30], "scale": [2, 2, 0.5],
     "components": [{"type": "Fx_Zoo", "enabled": false, "Count": -7, "Speed": 0.1, "On": true, "Label": "caf\u00e9 \"quoted\"",
       "V2": [1, 2], "V3": [1, 2, 3], "V4": [1, 2, 3, 4], "Tint": "#ff8000", "Turn": [0, 45, 0], "gear": "Reverse",
       "Other": {"ref": "/Y/#1"}, "Stop": {"ref": "/S"}, "AnyComponent": {"ref": "/S", "component": "Fx_Stop"},
       "Clip": "horn", "Entry": {"LevelXP": 5, "StartPosition": {"ref": "/Y"}}, "Numbers": [3, 1, 2], "Grid": [[1.5], [], [2, 3]],
       "onClick": [{"target": {"ref": "/H"}, "component": "Fx_Handler", "operation": "SetVolume", "arg": "Float", "floatArg": 0.3}]},
       {"type": "Fx_Driver"}]},
    {"name": "Y", "children": [{"name": "Twin"}, {"name": "Twin"}]},
    {"name": "S", "prefab": "Stop"},
    {"name": "H", "components": [{"type": "Fx_Handler"}]} ]})";
  std::string written;
  auto t = Cycle(text, written);
  ASSERT_TRUE(t);
  Object* z = t->roots[0].get();
  EXPECT_EQ(z->tag(), "Animal");
  EXPECT_FALSE(z->activeSelf());
  // Exact comparison is intended: the decimal text written for 0.1f has to read back to the very
  // same float.
  EXPECT_EQ(z->localPosition(), Vec3(0.1f, -2, 3.25f));
  // For unit quaternions a dot product near 1 means the same rotation, which leaves room for
  // rounding in the conversion to and from angles.
  EXPECT_NEAR(glm::dot(z->localRotation(), EulerToQuat(Vec3(10, 20, 30))), 1.0f, 1e-5f);
  EXPECT_EQ(z->localScale(), Vec3(2, 2, 0.5f));
  auto* zoo = z->GetComponent<Fx_Zoo>();
  ASSERT_TRUE(zoo);
  EXPECT_FALSE(zoo->enabled());
  EXPECT_EQ(zoo->Count, -7);
  EXPECT_EQ(zoo->Speed, 0.1f);
  EXPECT_TRUE(zoo->On);
  EXPECT_EQ(zoo->Label, "caf\xc3\xa9 \"quoted\"");
  EXPECT_EQ(zoo->V4, Vec4(1, 2, 3, 4));
  // "#ff8000" gives ff = 255/255 = 1, 80 = 128/255 and 00 = 0; with no alpha digits the alpha is
  // 1.
  EXPECT_EQ(zoo->Tint, Color(1, 128 / 255.0f, 0, 1));
  EXPECT_EQ(zoo->gear, Gear::Reverse);
  EXPECT_EQ(zoo->Other.get(), t->roots[1]->GetChild(1)) << "the second of two Twins, written by index";
  EXPECT_EQ(zoo->Stop.get(), t->roots[2]->GetComponent<Fx_Stop>());
  // Both fields end at the same component, though Stop gives only the object's path and
  // AnyComponent also names the component.
  EXPECT_EQ(zoo->AnyComponent.get(), t->roots[2]->GetComponent<Fx_Stop>());
  ASSERT_TRUE(zoo->Clip);
  EXPECT_EQ(zoo->Clip->name(), "horn");
  EXPECT_EQ(zoo->Entry.LevelXP, 5);
  EXPECT_EQ(zoo->Entry.StartPosition.get(), t->roots[1].get());
  EXPECT_EQ(zoo->Numbers, (std::vector<int>{3, 1, 2}));
  // The empty middle row must survive as a row, or the rows after it would move up.
  EXPECT_EQ(zoo->Grid, (std::vector<std::vector<float>>{{1.5f}, {}, {2, 3}}));
  ASSERT_EQ(zoo->onClick.bindings.size(), 1u);
  EXPECT_EQ(zoo->onClick.bindings[0].target.get(), t->roots[3].get());
  EXPECT_EQ(zoo->onClick.bindings[0].floatArg, 0.3f);
  // The prefab instance is written expanded, its inner reference by path.
  EXPECT_EQ(t->roots[2]->GetComponent<Fx_Stop>()->Sign.get(), t->roots[2]->Find("Sign"));
  // The comma matters: a longer form such as 0.10000000149 would not contain "0.1,".
  EXPECT_NE(written.find("0.1,"), std::string::npos) << "floats are written in their shortest form:\n" << written;
}

TEST_F(RoundTrip, FieldsAtTheirDefaultsAreLeftOut) {
  std::string written;
  auto t = Cycle(R"({"scene": "D", "objects": [{"name": "A", "components": [{"type": "Fx_Zoo", "Count": 4}]}]})", written);
  ASSERT_TRUE(t);
  // Count differs from its default and is written; Speed and position were not given, so neither
  // key may appear anywhere in the text.
  EXPECT_NE(written.find("\"Count\": 4"), std::string::npos) << written;
  EXPECT_EQ(written.find("Speed"), std::string::npos) << written;
  EXPECT_EQ(written.find("position"), std::string::npos) << written;
}

TEST_F(RoundTrip, LiveObjectsAreWrittenWithWorldPaths) {
  std::string err;
  auto t = ReadSceneText(R"({"scene": "L", "objects": [
      {"name": "Bus", "components": [{"type": "Fx_Driver", "Target": {"ref": "/Stops/Far"}}]},
      {"name": "Stops", "children": [{"name": "Near"}, {"name": "Far"}]}]})",
                         "L.scene.json", store, err);
  ASSERT_TRUE(t) << err;
  Engine engine;
  // One root holding both, so that the reference is remapped by a single copy.
  auto holder = std::make_unique<Object>("Level");
  // The roots are moved out of the template, so t->roots must not be used after this.
  holder->AddChild(std::move(t->roots[0]));
  holder->AddChild(std::move(t->roots[1]));
  engine.Instantiate(*holder);
  Object* bus = engine.FindPath("/Level/Bus");
  ASSERT_TRUE(bus);
  const std::string json = WriteObjectJson(*bus);
  // The input said "/Stops/Far". Under the new root the path gains "/Level", and it is written
  // from the top of the world even though only Bus is being written.
  EXPECT_NE(json.find("\"ref\": \"/Level/Stops/Far\""), std::string::npos) << json;
}

TEST_F(RoundTrip, APrefabWritesAndReadsBack) {
  std::string err;
  auto p = store.Get<Prefab>("Stop", &err);
  ASSERT_TRUE(p) << err;
  const std::string text = WritePrefabJson(p->root());
  // Read under another asset name while the root in the text is still called Stop; the equal text
  // below shows that the asset name does not replace the root's.
  auto again = ReadPrefabText(text, "Stop2.prefab.json", "Stop2", store, err);
  ASSERT_TRUE(again) << err << "\n" << text;
  EXPECT_EQ(WritePrefabJson(again->root()), text);
  // The reference must point into the prefab just read and not into the one held by the store.
  EXPECT_EQ(again->root().GetComponent<Fx_Stop>()->Sign.get(), again->root().Find("Sign"));
}

}  // namespace
}  // namespace ks::fixture
