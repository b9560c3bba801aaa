// Fuzz target for the scene and prefab reader. An input starting with '{', '/' or a space is a
// scene file; bytes after its first NUL, when there are any, are served as the text of every
// prefab the scene names (otherwise the whole input is). Any other input drives
// SceneBuilder, which writes a well-formed scene and prefab from it. Beyond not crashing, it
// checks that:
//  - a failure always names the file;
//  - whatever reads back writes out, reads again, and writes out to the same text;
//  - a scene that read instantiates into an engine, runs a frame and fires its events.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/generator.h"
#include "engine/data/scene_reader.h"
#include "engine/data/scene_writer.h"
#include "tests/engine/data/fixture_components.h"
#include "tests/fuzz/scene_fuzz_builder.h"

namespace {

using namespace ks;

[[noreturn]] void Broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "scene fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

bool Init() {
  fixture::RegisterFixtureClasses();
  Log::SetEcho(false);
  RegisterGenerator("Row", [](const nlohmann::json& p, Object& parent, std::string& error) {
    int count = p.contains("count") && p["count"].is_number_integer() ? p["count"].get<int>() : 3;
    if (count < 0 || count > 50) return error = "count out of range", false;
    SeededRandom rng(p["seed"].get<uint64_t>());
    for (int i = 0; i < count; ++i) {
      Object* o = parent.AddChild(std::make_unique<Object>("R" + std::to_string(i)));
      o->SetLocalPosition(Vec3(rng.Range(-10, 10), 0, rng.Range(-10, 10)));
      o->AddComponent<fixture::Fx_Stop>()->Number = rng.RangeInt(0, 9);
    }
    return true;
  });
  return true;
}

std::vector<Object*> RootsOf(const SceneTemplate& t) {
  std::vector<Object*> r;
  for (auto& o : t.roots) r.push_back(o.get());
  return r;
}

void CheckFailure(const std::string& error, const char* file) {
  if (error.find(file) == std::string::npos) Broken("an error that does not name the file", error);
}

void CheckScene(const SceneTemplate& t, AssetStore& store) {
  const std::string written = WriteSceneJson(t.name, RootsOf(t));
  std::string err;
  auto again = ReadSceneText(written, "written.scene.json", store, err);
  if (!again) Broken("a written scene does not read back", err + "\n" + written);
  const std::string rewritten = WriteSceneJson(again->name, RootsOf(*again));
  if (rewritten != written) Broken("writing is not stable", written + "\n----\n" + rewritten);

  Engine engine;
  for (const auto& root : t.roots) engine.Instantiate(*root);
  engine.Frame(1.0 / 60);
  for (auto* b : engine.FindObjectsOfType<fixture::Fx_Button>(true)) {
    b->onClick.Invoke(engine);
    b->onValue.Invoke(engine, Value(0.5f));
  }
  engine.Frame(1.0 / 60);
}

void CheckPrefab(const Prefab& p, AssetStore& store) {
  const std::string written = WritePrefabJson(p.root());
  std::string err;
  auto again = ReadPrefabText(written, "written.prefab.json", "Written", store, err);
  if (!again) Broken("a written prefab does not read back", err + "\n" + written);
  if (WritePrefabJson(again->root()) != written) Broken("writing a prefab is not stable", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Init();
  (void)ready;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string builtScene, builtPrefab;
  std::string_view scene, prefabText;
  if (size == 0 || data[0] == '{' || data[0] == '/' || data[0] == ' ') {
    const std::size_t nul = input.find('\0');
    scene = input.substr(0, nul);
    prefabText = nul == std::string_view::npos ? input : input.substr(nul + 1);
  } else {
    FuzzedDataProvider fdp(data + 1, size - 1);
    fuzz::SceneBuilder b(fdp);
    builtScene = b.Scene();
    builtPrefab = b.Prefab();
    scene = builtScene;
    prefabText = builtPrefab;
  }

  AssetStore store;
  store.RegisterLoader(fixture::FxClip::kAssetType, fixture::FxClipLoader());
  store.RegisterLoader(Prefab::kAssetType, [&store, prefabText](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    return ReadPrefabText(prefabText, name + ".prefab.json", name, store, error);
  });

  std::string err;
  if (auto t = ReadSceneText(scene, "fuzz.scene.json", store, err))
    CheckScene(*t, store);
  else
    CheckFailure(err, "fuzz.scene.json");

  AssetStore store2;
  store2.RegisterLoader(fixture::FxClip::kAssetType, fixture::FxClipLoader());
  store2.RegisterLoader(Prefab::kAssetType, [&store2, prefabText](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    return ReadPrefabText(prefabText, name + ".prefab.json", name, store2, error);
  });
  const std::string_view ownPrefab = builtPrefab.empty() ? scene : std::string_view(builtPrefab);
  if (auto p = ReadPrefabText(ownPrefab, "fuzz.prefab.json", "Fuzz", store2, err))
    CheckPrefab(*p, store2);
  else
    CheckFailure(err, "fuzz.prefab.json");
  return 0;
}
