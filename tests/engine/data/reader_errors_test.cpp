// Every kind of bad file fails with the file, the object path and the field named, and a
// failed load leaves the world exactly as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/generator.h"
#include "engine/data/install.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/data/data_test_util.h"

namespace ks::fixture {
namespace {

// One row of the table: what labels the failure message, and each text in mentions must occur
// somewhere in the error, in no particular order.
struct BadCase {
  const char* what;
  std::string objects;                 // the scene's "objects" array body, or a whole file if it starts with '!'
  std::vector<std::string> mentions;   // beside the file name, which every error names
};

// Wraps a body in a valid scene, so that the fault lies in the objects alone: 42 becomes {"scene":
// "Case", "objects": [42]}. A leading '!' is dropped and the rest is used as the whole file, for
// cases where the top level itself is wrong.
std::string SceneWith(const std::string& objects) {
  if (!objects.empty() && objects[0] == '!') return objects.substr(1);
  return "{\"scene\": \"Case\", \"objects\": [" + objects + "]}";
}

// Builds depth + 1 objects, one inside the other: Nested(1) gives {"name": "N", "children":
// [{"name": "N"}]}. The second loop closes what the first one opened, and the last brace closes
// the outermost object. Nested(70) is thus 71 levels deep, beyond the limit of 64.
std::string Nested(int depth) {
  std::string s = R"({"name": "N")";
  for (int i = 0; i < depth; ++i) s += R"(, "children": [{"name": "N")";
  for (int i = 0; i < depth; ++i) s += "}]";
  return s + "}";
}

// `depth` levels of objects whose innermost is a copy of `prefab`.
std::string NestedPrefab(int depth, const std::string& prefab) {
  // For depth 55 there are 56 plain objects and the copy sits at level 57. The prefab "Tall" has
  // 11 levels of its own, so its innermost object lands on level 67. Scene and prefab each stay
  // under 64 alone; only the levels added together break the limit.
  std::string s = R"({"name": "N")";
  for (int i = 0; i < depth; ++i) s += R"(, "children": [{"name": "N")";
  s += R"(, "children": [{"prefab": ")" + prefab + R"("}])";
  for (int i = 0; i < depth; ++i) s += "}]";
  return s + "}";
}

// Put in front of the faulty object as something to refer to. kH has the handler that bindings
// call, while kB has no components, for references that must fail because the class is absent.
const std::string kH = R"({"name": "H", "components": [{"type": "Fx_Handler"}]})";
const std::string kB = R"({"name": "B"})";

std::vector<BadCase> Cases() {
  return {
      {"syntax error", "!{\n  \"scene\": \"Case\",\n  \"objects\": [ {\"name\": \"A\" ]\n}", {"Case.scene.json:3:", "syntax error"}},
      {"trailing garbage", "!{\"scene\": \"Case\"} x", {"Case.scene.json:1:", "syntax error"}},
      {"not an object", "![1, 2]", {"must hold a JSON object"}},
      {"scene key unknown", R"(!{"scene": "Case", "objs": []})", {"objs", "unknown key"}},
      {"scene name missing", R"(!{"objects": []})", {"scene", "expected the scene's name"}},
      {"duplicate key", R"({"name": "A", "name": "B"})", {"duplicate key \"name\"", "\"objects\""}},
      {"json nesting", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Grid": )" + std::string(600, '[') + std::string(600, ']') + "}]}",
       {"nesting deeper than"}},
      {"entry not an object", "42", {"/#0", "must be a JSON object"}},
      {"unknown object key", R"({"name": "A", "positon": [0, 0, 0]})", {"/A", "positon", "unknown key"}},
      {"name missing", R"({"tag": "Player"})", {"/#0", "name", "is missing"}},
      {"name with slash", R"({"name": "A/B"})", {"name", "must not contain '/'"}},
      {"name like an index", R"({"name": "#3"})", {"name", "must not start with '#'"}},
      {"empty tag", R"({"name": "A", "tag": ""})", {"/A", "tag"}},
      {"active not bool", R"({"name": "A", "active": 1})", {"/A", "active", "true or false"}},
      {"position wrong size", R"({"name": "A", "position": [1, 2]})", {"/A", "position", "[x, y, z]"}},
      {"rotation not numbers", R"({"name": "A", "rotation": [0, "90", 0]})", {"/A", "rotation", "[1]"}},
      {"seed on a plain object", R"({"name": "A", "seed": 3})", {"/A", "seed", "generate"}},
      {"too deep", Nested(70), {"/N/N/N", "nested deeper than 64"}},
      {"too deep with a prefab copy", NestedPrefab(55, "Tall"), {"/N/N/N", "prefab", "nested deeper than 64", "'Tall'"}},
      {"number overflow", R"({"name": "A", "components": [{"type": "Fx_Driver", "Fuel": 1e400}]})", {"number overflow"}},
      {"unknown class", R"({"name": "A", "children": [{"name": "C", "components": [{"type": "Nope"}]}]})",
       {"/A/C", "components[0]", "unknown component class 'Nope'"}},
      {"component without type", R"({"name": "A", "components": [{"Fuel": 1}]})", {"/A", "components[0]", "\"type\""}},
      {"abstract class", R"({"name": "A", "components": [{"type": "Fx_Abstract"}]})", {"/A", "components[0]", "abstract"}},
      {"unknown field", R"({"name": "A", "components": [{"type": "Fx_Driver", "Fule": 1}]})",
       {"/A", "Fx_Driver.Fule", "unknown field", "Fuel"}},
      {"enabled not bool", R"({"name": "A", "components": [{"type": "Fx_Driver", "enabled": "yes"}]})", {"/A", "Fx_Driver.enabled"}},
      {"string for float", R"({"name": "A", "components": [{"type": "Fx_Driver", "Fuel": "full"}]})",
       {"/A", "Fx_Driver.Fuel", "expected a number", "\"full\""}},
      {"float too big", R"({"name": "A", "components": [{"type": "Fx_Driver", "Fuel": 1e300}]})", {"Fx_Driver.Fuel", "out of range"}},
      {"int too big", R"({"name": "A", "components": [{"type": "Fx_Stop", "Number": 3000000000}]})", {"/A", "Fx_Stop.Number", "out of range"}},
      {"fractional int", R"({"name": "A", "components": [{"type": "Fx_Stop", "Number": 1.5}]})", {"Fx_Stop.Number", "whole number"}},
      {"bool as number", R"({"name": "A", "components": [{"type": "Fx_Zoo", "On": 1}]})", {"Fx_Zoo.On", "true or false"}},
      {"unknown enum name", R"({"name": "A", "components": [{"type": "Fx_Zoo", "gear": "Fly"}]})",
       {"Fx_Zoo.gear", "unknown name \"Fly\"", "Park, Drive, Reverse"}},
      {"enum number out of range", R"({"name": "A", "components": [{"type": "Fx_Zoo", "gear": 5}]})", {"Fx_Zoo.gear", "out of range"}},
      {"bad colour text", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Tint": "#12345"}]})", {"Fx_Zoo.Tint", "colour"}},
      {"bad colour digit", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Tint": "#12345g"}]})", {"Fx_Zoo.Tint", "colour"}},
      {"vector wrong size", R"({"name": "A", "components": [{"type": "Fx_Zoo", "V3": [1, 2]}]})", {"Fx_Zoo.V3", "[x, y, z]"}},
      {"dangling reference", R"({"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/Nowhere/X"}}]})",
       {"/A", "Fx_Driver.Target", "no object 'Nowhere'"}},
      {"dangling child reference", kB + R"(, {"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/B/Gone"}}]})",
       {"/A", "Fx_Driver.Target", "no object 'Gone' under /B"}},
      {"index out of range", kB + R"(, {"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/B/#5"}}]})",
       {"Fx_Driver.Target", "has no child #5"}},
      {"relative path", R"({"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "A"}}]})",
       {"Fx_Driver.Target", "must start with '/'"}},
      {"empty path segment", R"({"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/A//B"}}]})",
       {"Fx_Driver.Target", "empty segment"}},
      {"ambiguous name", R"({"name": "Twin"}, {"name": "Twin"}, {"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/Twin"}}]})",
       {"/A", "Fx_Driver.Target", "2 objects named 'Twin'", "#N"}},
      {"string as reference", R"({"name": "A", "components": [{"type": "Fx_Driver", "Target": "/A"}]})", {"Fx_Driver.Target", "{\"ref\""}},
      {"extra key in reference", kB + R"(, {"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/B", "comp": "x"}}]})",
       {"Fx_Driver.Target", "unexpected key 'comp'"}},
      {"component on object field", kB + R"(, {"name": "A", "components": [{"type": "Fx_Driver", "Target": {"ref": "/B", "component": "Fx_Stop"}}]})",
       {"Fx_Driver.Target", "unexpected key 'component'"}},
      {"referenced object lacks component", kB + R"(, {"name": "A", "components": [{"type": "Fx_Driver", "next": {"ref": "/B"}}]})",
       {"/A", "Fx_Driver.next", "/B has no Fx_Stop"}},
      {"component of the wrong class", R"({"name": "A", "components": [{"type": "Fx_Driver", "next": {"ref": "/A", "component": "Fx_Driver"}}]})",
       {"Fx_Driver.next", "Fx_Driver is not a Fx_Stop"}},
      {"unknown component in reference", R"({"name": "A", "components": [{"type": "Fx_Zoo", "AnyComponent": {"ref": "/A", "component": "Nope"}}]})",
       {"Fx_Zoo.AnyComponent", "unknown component class 'Nope'"}},
      {"unknown asset", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Clip": {"asset": "trumpet"}}]})",
       {"/A", "Fx_Zoo.Clip", "FxClip 'trumpet' cannot be loaded", "no sound file"}},
      {"asset as number", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Clip": 3}]})", {"Fx_Zoo.Clip", "asset name"}},
      {"record field unknown in a list", R"({"name": "A", "components": [{"type": "Fx_Driver", "levels": [{"LevelXP": 1}, {"XP": 2}]}]})",
       {"/A", "Fx_Driver.levels", "[1]", "unknown field 'XP' of LevelEntry"}},
      {"record field wrong type in a list", R"({"name": "A", "components": [{"type": "Fx_Driver", "levels": [{"LevelXP": "lots"}]}]})",
       {"Fx_Driver.levels", "[0]: LevelXP", "whole number"}},
      {"record reference dangling", R"({"name": "A", "components": [{"type": "Fx_Driver", "levels": [{"StartPosition": {"ref": "/S0"}}]}]})",
       {"Fx_Driver.levels", "[0]: StartPosition", "no object 'S0'"}},
      {"nested list element", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Grid": [[1], [2, "x"]]}]})", {"Fx_Zoo.Grid", "[1][1]"}},
      {"list given an object", R"({"name": "A", "components": [{"type": "Fx_Zoo", "Numbers": {"a": 1}}]})", {"Fx_Zoo.Numbers", "an array"}},
      {"binding to an unknown operation", kH + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/H"}, "component": "Fx_Handler", "operation": "Jump"}]}]})",
       {"/Btn", "Fx_Button.onClick", "[0]", "Fx_Handler has no operation 'Jump'"}},
      {"binding to an unknown class", kH + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/H"}, "component": "Nope", "operation": "Pause"}]}]})",
       {"Fx_Button.onClick", "unknown component class 'Nope'"}},
      {"binding target lacks the class", kB + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/B"}, "component": "Fx_Handler", "operation": "Pause"}]}]})",
       {"Fx_Button.onClick", "/B has no Fx_Handler"}},
      {"binding without target", R"({"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"component": "Fx_Handler", "operation": "Pause"}]}]})",
       {"Fx_Button.onClick", "'target' is missing"}},
      {"binding argument of the wrong kind", kH + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/H"}, "component": "Fx_Handler", "operation": "SetVolume", "arg": "String", "stringArg": "loud"}]}]})",
       {"Fx_Button.onClick", "SetVolume takes float, not String"}},
      {"binding argument to an operation without one", kH + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/H"}, "component": "Fx_Handler", "operation": "Pause", "arg": "Int"}]}]})",
       {"Fx_Button.onClick", "takes no argument"}},
      {"binding argument field the kind ignores", kH + R"(, {"name": "Btn", "components": [{"type": "Fx_Button", "onClick": [
           {"target": {"ref": "/H"}, "component": "Fx_Handler", "operation": "SetVolume", "floatArg": 0.5}]}]})",
       {"Fx_Button.onClick", "'floatArg' is set but arg is None"}},
      {"missing prefab", R"({"prefab": "Nope"})", {"/#0", "prefab", "prefab 'Nope' cannot be loaded"}},
      {"prefab not a name", R"({"name": "A", "prefab": 7})", {"/A", "prefab", "expected a prefab name"}},
      {"prefab with a bad field", R"({"name": "P", "prefab": "BadField"})",
       {"/P", "prefab", "BadField.prefab.json", "/BadField", "Fx_Driver.Fuel"}},
      {"prefab override of an unknown field", R"({"name": "P", "prefab": "Good", "components": [{"type": "Fx_Stop", "Numbr": 2}]})",
       {"/P", "Fx_Stop.Numbr", "unknown field"}},
      {"prefab includes itself", R"({"name": "P", "prefab": "Self"})", {"/P", "prefab", "includes itself (Self -> Self)"}},
      {"prefabs include each other", R"({"name": "P", "prefab": "Ping"})", {"/P", "prefab", "includes itself (Ping -> Pong -> Ping)"}},
      {"unknown generator", R"({"name": "G", "generate": "Nope"})", {"/G", "generate", "unknown generator 'Nope'"}},
      {"generator refuses its parameters", R"({"name": "G", "generate": "Fx_Counted", "count": "many"})",
       {"/G", "generate", "generator 'Fx_Counted' failed", "count"}},
      {"generator throws", R"({"name": "G", "generate": "Fx_Throwing"})", {"/G", "generate", "went wrong"}},
      {"generator makes a bad name", R"({"name": "G", "generate": "Fx_BadNames"})", {"/G", "generate", "must not contain '/'"}},
      {"seed not a number", R"({"name": "G", "generate": "Fx_Counted", "count": 1, "seed": "x"})", {"/G", "seed", "whole number"}},
  };
}

// Supplies prefabs from memory and generators that misbehave, for the rows of Cases that name
// them. The store keeps a loader that points into prefabs, so prefabs is declared first and
// destroyed last.
class BadFiles : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    // The echo switch is static and outlasts the test, so TearDown has to turn it on again.
    Log::SetEcho(false);
    prefabs.texts["Good"] = R"({"prefab": {"name": "Good", "components": [{"type": "Fx_Stop"}]}})";
    // The fault is inside the prefab: Fuel is a float and gets true. The error has to lead from
    // the scene's object P to the prefab file and on to the field.
    prefabs.texts["BadField"] = R"({"prefab": {"name": "BadField", "components": [{"type": "Fx_Driver", "Fuel": true}]}})";
    // A prefab that contains itself would expand without end, so the reader must notice that it is
    // already being loaded.
    prefabs.texts["Self"] = R"({"prefab": {"name": "Self", "children": [{"prefab": "Self"}]}})";
    // Ping and Pong contain each other, so the cycle closes only at the second step, and the error
    // must show the whole chain: Ping -> Pong -> Ping.
    prefabs.texts["Ping"] = R"({"prefab": {"name": "Ping", "children": [{"prefab": "Pong"}]}})";
    prefabs.texts["Pong"] = R"({"prefab": {"name": "Pong", "children": [{"prefab": "Ping"}]}})";
    // Eleven levels, well within the limit when loaded alone; see NestedPrefab for the sum.
    prefabs.texts["Tall"] = "{\"prefab\": " + Nested(10) + "}";
    // The loader looks into prefabs.texts when it is called, not now, so a test may add or change
    // texts after this line.
    prefabs.Install(store);
    // A generator that checks its parameters: a missing or non-integer count sets error and
    // returns false, which the reader has to turn into an error naming the object and "generate".
    RegisterGenerator("Fx_Counted", [](const nlohmann::json& p, Object& parent, std::string& error) {
      if (!p.contains("count") || !p["count"].is_number_integer()) return error = "\"count\" must be a whole number", false;
      for (int i = 0; i < p["count"].get<int>(); ++i) parent.AddChild(std::make_unique<Object>("C" + std::to_string(i)));
      return true;
    });
    // The body only throws, so without the written return type the lambda would return void and
    // not fit a generator. The exception must end as a load error instead of leaving
    // ReadSceneText.
    RegisterGenerator("Fx_Throwing", [](const nlohmann::json&, Object&, std::string&) -> bool { throw std::runtime_error("went wrong"); });
    // Reports success although the child's name holds a slash, so the fault has to be found by
    // checking what the generator made. In a path, a/b would read as b under a.
    RegisterGenerator("Fx_BadNames", [](const nlohmann::json&, Object& parent, std::string&) {
      parent.AddChild(std::make_unique<Object>("a/b"));
      return true;
    });
  }
  void TearDown() override { Log::SetEcho(true); }
  MemoryPrefabs prefabs;
  AssetStore store;
};

TEST_F(BadFiles, EachFailsNamingFileObjectAndField) {
  for (const BadCase& c : Cases()) {
    // A fresh string for each case, so text left from an earlier failure cannot satisfy this one's
    // mentions.
    std::string err;
    auto t = ReadSceneText(SceneWith(c.objects), "Case.scene.json", store, err);
    EXPECT_EQ(t, nullptr) << c.what;
    // Checked for every row, also when the fault lies in a prefab or generator: the scene that
    // asked for it must still be named.
    EXPECT_NE(err.find("Case.scene.json"), std::string::npos) << c.what << ": " << err;
    for (const std::string& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << c.what << ": expected '" << m << "' in: " << err;
  }
}

// A prefab's own references are paths from its root; a path into the scene it might be
// placed in does not exist for it.
TEST_F(BadFiles, PrefabReferencesStartAtThePrefabRoot) {
  std::string err;
  // The path begins with the root's own name: /R/Kid is the child Kid of the prefab's root R.
  EXPECT_TRUE(ReadPrefabText(R"({"prefab": {"name": "R", "components": [{"type": "Fx_Driver", "Target": {"ref": "/R/Kid"}}],
                                 "children": [{"name": "Kid"}]}})",
                             "R.prefab.json", "R", store, err))
      << err;
  // Bus is not in this prefab. The reference must fail here, when the prefab is read, and not wait
  // until a scene that might have a Bus places it.
  EXPECT_FALSE(ReadPrefabText(R"({"prefab": {"name": "R", "components": [{"type": "Fx_Driver", "Target": {"ref": "/Bus"}}]}})",
                              "R.prefab.json", "R", store, err));
  EXPECT_NE(err.find("R.prefab.json: /R: Fx_Driver.Target: path '/Bus': no object 'Bus'"), std::string::npos) << err;
  // A prefab file holds the single key "prefab", so even a harmless extra one is refused.
  EXPECT_FALSE(ReadPrefabText(R"({"prefab": {"name": "R"}, "extra": 1})", "R.prefab.json", "R", store, err));
  EXPECT_NE(err.find("nothing else"), std::string::npos) << err;
}

TEST_F(BadFiles, AFailedPrefabIsNotCachedAndLoadsOnceFixed) {
  // The first text names an unknown class, so loading fails.
  prefabs.texts["Later"] = R"({"prefab": {"name": "Later", "components": [{"type": "Nope"}]}})";
  std::string err;
  EXPECT_FALSE(store.Get<Prefab>("Later", &err));
  // The text is replaced under the same name. If the store had kept the failure, the second Get
  // would return it without calling the loader again.
  prefabs.texts["Later"] = R"({"prefab": {"name": "Later"}})";
  EXPECT_TRUE(store.Get<Prefab>("Later", &err)) << err;
}

// ---- nothing half-loaded ----------------------------------------------------------------

struct WorldShape {
  // Compared by address: a root destroyed and rebuilt with the same name still counts as a change.
  // The pointers are not followed in the comparison, so an old shape may hold addresses of objects
  // that are gone.
  std::vector<Object*> roots;
  std::vector<std::string> names;
  // The total count catches objects added or lost below the roots, which the two lists do not
  // show.
  std::size_t objects;
  std::string scene;
  // The defaulted comparison covers each member, so one added later is included without further
  // work.
  bool operator==(const WorldShape&) const = default;
};

// The braces fill the members in the order of their declaration, with names left empty for the
// loop below; reordering WorldShape means reordering this line.
WorldShape ShapeOf(Engine& e) {
  WorldShape s{e.roots(), {}, e.objectCount(), e.scenes().activeScene()};
  for (Object* r : s.roots) s.names.push_back(r->name());
  return s;
}

// Starts each test with the scene "Good" loaded from real files, so that a failing load has a
// world it could damage. The folder is declared before the engine and is removed only after the
// engine is gone.
class HalfLoaded : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFixtureClasses();
    Log::SetEcho(false);
    dir.Write("scenes/Good.scene.json", R"({"scene": "Good", "objects": [
        {"name": "Keep", "components": [{"type": "Fx_Driver"}]}, {"name": "Also"}]})");
    // Every object is fine up to the last field of the last one.
    dir.Write("scenes/Bad.scene.json", R"({"scene": "Bad", "objects": [
        {"name": "New1", "components": [{"type": "Fx_Driver", "Fuel": 5}]},
        {"name": "New2", "prefab": "Stop", "children": [{"name": "Deep", "components": [{"type": "Fx_Driver"}]}]},
        {"name": "New3", "components": [{"type": "Fx_Driver", "Target": {"ref": "/New2/Missing"}}]}]})");
    // New2 in the bad scene copies this prefab. It has to load properly, so that the only fault
    // left is New3's reference to /New2/Missing, met after the other objects have been read.
    dir.Write("scenes/prefabs/Stop.prefab.json", R"({"prefab": {"name": "Stop", "components": [{"type": "Fx_Stop"}]}})");
    InstallDataReaders(engine, dir.path());
    std::string err;
    // Stops the setup if the good scene fails, since comparing two empty worlds would prove
    // nothing. Google Test then skips the test body but still runs TearDown.
    ASSERT_TRUE(engine.scenes().LoadNow("Good", &err)) << err;
  }
  void TearDown() override { Log::SetEcho(true); }
  TempDir dir;
  Engine engine;
};

TEST_F(HalfLoaded, AFailedLoadLeavesTheWorldAsItWas) {
  const WorldShape before = ShapeOf(engine);
  // Both Fx_Driver and Fx_Stop raise this counter, so it would also reveal the prefab copy in New2
  // waking up.
  const int awakeBefore = Fx_Driver::awakeCount;
  std::string err;
  EXPECT_FALSE(engine.scenes().LoadNow("Bad", &err));
  EXPECT_NE(err.find("Bad.scene.json: /New3: Fx_Driver.Target"), std::string::npos) << err;
  EXPECT_EQ(ShapeOf(engine), before);
  EXPECT_EQ(Fx_Driver::awakeCount, awakeBefore) << "no component of the bad file may wake";
  // Keep never sets Fuel and so has the default 100; the bad scene's New1 sets 5, which must not
  // show up here.
  EXPECT_EQ(engine.FindPath("/Keep")->GetComponent<Fx_Driver>()->Fuel, 100.0f);
}

TEST_F(HalfLoaded, DeferredAndAsynchronousLoadsOfABadSceneChangeNothing) {
  const WorldShape before = ShapeOf(engine);
  // Cleared so that the line looked for below can come only from this load.
  Log::Clear();
  engine.scenes().LoadScene("Bad");
  // LoadScene returns no result here and the load is deferred, so a frame has to run before its
  // failure can be seen, and then only in the log.
  engine.Frame(1.0 / 60);
  EXPECT_EQ(ShapeOf(engine), before);
  EXPECT_TRUE(Log::Contains("Bad.scene.json: /New3"));

  auto op = engine.scenes().LoadSceneAsync("Bad");
  // At most four frames: a load that never finishes fails the check below instead of hanging the
  // test.
  for (int i = 0; i < 4 && !op->isDone; ++i) engine.Frame(1.0 / 60);
  // A failed load must also count as done, or code waiting for it would wait forever.
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(ShapeOf(engine), before);
}

TEST_F(HalfLoaded, SceneNamesCannotReachOutsideTheScenesFolder) {
  // The file is valid and lies one folder above "scenes", just where "../Outside" would lead. The
  // load must therefore fail because of the name, not because there is nothing to read.
  dir.Write("Outside.scene.json", R"({"scene": "Outside", "objects": [{"name": "Intruder"}]})");
  const WorldShape before = ShapeOf(engine);
  std::string err;
  EXPECT_FALSE(engine.scenes().LoadNow("../Outside", &err));
  EXPECT_NE(err.find("must not contain a path"), std::string::npos) << err;
  EXPECT_FALSE(engine.assets().Get<Prefab>("../../Outside", &err));
  // Neither refused name may leave a trace: no Intruder among the roots, and "Good" still the
  // active scene.
  EXPECT_EQ(ShapeOf(engine), before);
}

}  // namespace
}  // namespace ks::fixture
