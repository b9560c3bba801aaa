// The render scene layer without GL: material files and the other loaders, the material
// rule (shared asset against a renderer's own copy), what cameras, lights and lines tell
// the renderer, and particle play state in a headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/line_renderer.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"
#include "engine/render/components/render_assets.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, since opening a stream does not. The temporary stream closes
// at the end of its statement, so the file is complete before a loader opens it. Binary mode keeps
// the line ends as given.
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A store whose textures are 1x1 pictures named after what was asked.
struct FakeTextures {
  FakeTextures() {
    // A loader reports failure by returning null and filling in error. Only the name "missing"
    // fails, which lets a test see how a material passes on the error of its texture.
    store.RegisterLoader(TextureAsset::kAssetType, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
      if (name == "missing") {
        error = "no texture 'missing'";
        return nullptr;
      }
      return std::make_shared<TextureAsset>(Image(1, 1));
    });
    // Answers any name with a 64 by 64 target, so a material's renderTexture key can be resolved
    // without a file.
    store.RegisterLoader(RenderTextureAsset::kAssetType, [](const std::string&, std::string&) -> std::shared_ptr<Asset> {
      return std::make_shared<RenderTextureAsset>(64, 64);
    });
  }
  AssetStore store;
};

TEST(MaterialFile, ReadsEverySetting) {
  FakeTextures t;
  std::string error;
  auto m = ReadMaterialJson(R"({ // comments are allowed
      "color": "#ff8000", "texture": "Brick", "textureScale": [2, 3], "textureOffset": [0.5, 0],
      "emissive": [0.1, 0.2, 0.3], "emissiveTexture": "BrickLit", "lit": false, "blend": "Additive",
      "doubleSided": true, "receivesFog": false, "specular": 0.5, "shininess": 64 })",
                            "Brick.material.json", t.store, error);
  ASSERT_TRUE(m) << error;
  // Hex 80 is 128, so green is 128/255, and a six-digit colour leaves alpha at 1.
  EXPECT_EQ(m->material.color, Color(1, 128 / 255.0f, 0, 1));
  EXPECT_TRUE(m->texture && m->emissiveTexture);
  EXPECT_EQ(m->material.textureScale, Vec2(2, 3));
  EXPECT_EQ(m->material.textureOffset, Vec2(0.5f, 0));
  EXPECT_FALSE(m->material.lit);
  EXPECT_EQ(m->material.blend, BlendMode::Additive);
  EXPECT_TRUE(m->material.doubleSided);
  EXPECT_FALSE(m->material.receivesFog);
  EXPECT_FLOAT_EQ(m->material.shininess, 64);

  // "transparent": true is the short way to ask for alpha blending. Because both keys set the same
  // field, the next test expects an error when a file gives the two together.
  auto glass = ReadMaterialJson(R"({"transparent": true, "renderTexture": "Map"})", "Glass.material.json", t.store, error);
  ASSERT_TRUE(glass) << error;
  EXPECT_EQ(glass->material.blend, BlendMode::Alpha);
  EXPECT_TRUE(glass->renderTexture);
  auto sky = ReadMaterialJson(R"({"kind": "Sky"})", "Sky.material.json", t.store, error);
  ASSERT_TRUE(sky) << error;
  EXPECT_EQ(sky->material.kind, MaterialKind::Sky);
}

TEST(MaterialFile, ABadFileNamesTheFileAndTheKey) {
  FakeTextures t;
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"colour": [1, 0, 0]})", "X.material.json: unknown key 'colour'"},
      {R"({"color": [1, 0]})", "X.material.json: color:"},
      {R"({"texture": "missing"})", "X.material.json: texture: no texture 'missing'"},
      {R"({"texture": "../../etc/passwd"})", "X.material.json: texture: name"},
      {R"({"shininess": 0})", "X.material.json: shininess: expected a number from 1 to 1024"},
      {R"({"lit": "yes"})", "X.material.json: lit: expected true or false"},
      {R"({"blend": "Multiply"})", "X.material.json: blend: expected"},
      {R"({"transparent": true, "blend": "Alpha"})", "give either \"transparent\" or \"blend\""},
      {R"({"textureOffset": [1, "a"]})", "X.material.json: textureOffset: expected [x, y]"},
      {R"([1, 2])", "X.material.json: expected a JSON object"},
      {R"({"color": )", "X.material.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by the case before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ReadMaterialJson(c.json, "X.material.json", t.store, error)) << c.json;
    // Looks for a part of the message, so the wording after the file and key may grow without
    // breaking the test.
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.json << " gave: " << error;
  }
}

TEST(RenderTextureFile, TakesAWholeSizeWithinLimits) {
  std::string error;
  auto rt = ReadRenderTextureJson(R"({"width": 256, "height": 128})", "Map.rendertexture.json", error);
  ASSERT_TRUE(rt) << error;
  EXPECT_EQ(rt->width, 256);
  EXPECT_EQ(rt->height, 128);
  // In turn: a missing height, a zero, a width over the limit, a fraction and an unknown key.
  for (const char* bad : {R"({"width": 256})", R"({"width": 0, "height": 8})", R"({"width": 5000, "height": 8})",
                          R"({"width": 2.5, "height": 8})", R"({"width": 8, "height": 8, "depth": 24})"}) {
    EXPECT_FALSE(ReadRenderTextureJson(bad, "Map.rendertexture.json", error)) << bad;
    EXPECT_NE(error.find("Map.rendertexture.json"), std::string::npos) << error;
  }
}

// Writes a small asset tree to disk and points the real loaders at it, so that names are resolved
// to folders and files as in a game.
class Loaders : public ::testing::Test {
protected:
  void SetUp() override {
    // One folder per test: CTest runs them side by side.
    root = fs::path(KS_BINARY_DIR) / "test-data" / "render-loaders" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left behind; a stale file could otherwise make a lookup succeed
    // that should fail.
    fs::remove_all(root);
    Image img(2, 2);
    std::string error;
    fs::create_directories(root / "assets" / "textures");
    ASSERT_TRUE(WritePng((root / "assets" / "textures" / "Checker.png").string(), img, error)) << error;
    WriteFile(root / "assets" / "materials" / "Wall.material.json", R"({"color": [0, 1, 0], "texture": "Checker"})");
    // The texture named here is neither written below root nor registered as procedural, so
    // loading this material has to fail.
    WriteFile(root / "assets" / "materials" / "Broken.material.json", R"({"texture": "Nowhere"})");
    // Faces in an OBJ file count vertices from 1, so "f 1 2 3" uses all three and gives one
    // triangle with three indices.
    WriteFile(root / "assets" / "models" / "Tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    WriteFile(root / "assets" / "textures" / "Map.rendertexture.json", R"({"width": 32, "height": 16})");
    InstallRenderLoaders(engine, root);
  }
  fs::path root;
  Engine engine;
};

TEST_F(Loaders, FindEachAssetTypeInItsFolder) {
  std::string error;
  auto wall = engine.assets().Get<MaterialAsset>("Wall", &error);
  ASSERT_TRUE(wall) << error;
  EXPECT_EQ(wall->material.color, Color(0, 1, 0, 1));
  ASSERT_TRUE(wall->texture);
  // The width of 2 matches the PNG written in SetUp, which shows that the picture came from that
  // file.
  EXPECT_EQ(wall->texture->image.width, 2);
  EXPECT_EQ(wall->material.name, "Wall");
  // The same texture asset serves every material that names it.
  EXPECT_EQ(wall->texture, engine.assets().Get<TextureAsset>("Checker"));

  auto tri = engine.assets().Get<MeshAsset>("Tri", &error);
  ASSERT_TRUE(tri) << error;
  EXPECT_EQ(tri->data.indices.size(), 3u);
  auto map = engine.assets().Get<RenderTextureAsset>("Map", &error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->width, 32);
}

TEST_F(Loaders, ProceduralTexturesFillInForMissingFiles) {
  // Registration takes no engine and comes after the loaders were installed, so names must be
  // looked up when a texture is asked for. The unusual name keeps it from clashing with other
  // procedural textures.
  RegisterProceduralTexture("LoaderTestStripes", [] { return Image(4, 1); });
  std::string error;
  auto t = engine.assets().Get<TextureAsset>("LoaderTestStripes", &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->image.width, 4);

  EXPECT_FALSE(engine.assets().Get<TextureAsset>("Nowhere", &error));
  EXPECT_NE(error.find("Nowhere.png does not exist and no procedural texture has that name"), std::string::npos) << error;
  // A material that needs it fails as a whole, naming both.
  EXPECT_FALSE(engine.assets().Get<MaterialAsset>("Broken", &error));
  EXPECT_NE(error.find("Broken.material.json: texture: no texture 'Nowhere'"), std::string::npos) << error;
  // Wall itself loads, so it is the path in the name that is refused here.
  EXPECT_FALSE(engine.assets().Get<MaterialAsset>("../Wall", &error));
  EXPECT_NE(error.find("must not contain a path"), std::string::npos) << error;
}

// ---- components in a headless engine

class SceneComponents : public ::testing::Test {
protected:
  // Sets the field directly, as scene data does, and accepts a null material for the test of a
  // renderer without one.
  Object* Renderer(const std::string& name, std::shared_ptr<MaterialAsset> m) {
    Object* o = engine.CreateObject(name);
    o->AddComponent<MeshRenderer>()->sharedMaterial = std::move(m);
    return o;
  }
  // Each call makes a separate asset that is not in the engine's store. Renderers share one only
  // when they are given the same pointer.
  static std::shared_ptr<MaterialAsset> Red() {
    Material m("Red");
    m.color = {1, 0, 0, 1};
    auto a = std::make_shared<MaterialAsset>(m);
    a->SetName("Red");
    return a;
  }
  Engine engine;
};

TEST_F(SceneComponents, SharedMaterialChangesEveryUserAndMaterialOnlyItsOwner) {
  auto red = Red();
  auto* a = Renderer("A", red)->GetComponent<MeshRenderer>();
  auto* b = Renderer("B", red)->GetComponent<MeshRenderer>();
  // Changed through the asset, not through a renderer; both draw from it, so both turn green.
  red->SetColor({0, 1, 0, 1});
  EXPECT_EQ(a->drawnMaterial()->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(b->drawnMaterial()->color(), Color(0, 1, 0, 1));

  // This call is more than a getter: the first one makes the copy and detaches the renderer from
  // later changes to the shared asset. Code that only wants to look should use drawnMaterial. The
  // copy starts out green, as the shared asset is by now.
  MaterialAsset* own = b->material();
  EXPECT_EQ(own, b->material()) << "one copy, made on the first call";
  EXPECT_EQ(own->name(), "Red (Instance)");
  own->SetColor({0, 0, 1, 1});
  EXPECT_EQ(b->drawnMaterial(), own);
  EXPECT_EQ(a->drawnMaterial()->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(red->color(), Color(0, 1, 0, 1));
  // A later change of the shared asset no longer reaches the renderer with its own copy.
  red->SetColor({1, 1, 0, 1});
  EXPECT_EQ(b->drawnMaterial()->color(), Color(0, 0, 1, 1));

  // Another shared material drops the copy; so does writing the field directly (scene data,
  // the harness).
  b->SetSharedMaterial(Red());
  EXPECT_FALSE(b->hasOwnMaterial());
  // Makes a new copy, so that the assignment below has one to displace. No setter runs for that
  // assignment, so drawnMaterial has to find out by itself that the copy is out of date.
  b->material();
  b->sharedMaterial = red;
  EXPECT_EQ(b->drawnMaterial(), red.get());
}

TEST_F(SceneComponents, ARendererWithoutAMaterialGetsItsOwnDefault) {
  auto* r = Renderer("Plain", nullptr)->GetComponent<MeshRenderer>();
  // Asking what is drawn creates nothing, so the answer stays null until material() is called.
  EXPECT_EQ(r->drawnMaterial(), nullptr);
  MaterialAsset* m = r->material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(r->material(), m);
  EXPECT_EQ(r->drawnMaterial(), m);
}

TEST_F(SceneComponents, CameraDescribesItsViewFromItsObject) {
  Object* o = engine.CreateObject("Cam");
  o->SetPosition({1, 2, 3});
  // A yaw of 90 degrees turns the forward axis from +z to +x, which the rotation check below
  // relies on.
  o->SetEulerAngles({0, 90, 0});
  auto* c = o->AddComponent<CameraComponent>();
  c->farClipPlane = 600;
  // The order is x, y, width, height as fractions of the screen, so this is the right half at full
  // height.
  c->rect = {0.5f, 0, 0.5f, 1};
  c->depth = 2;
  c->cullingMask = 5;
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = {0, 1, 0, 1};
  Camera d = c->Describe();
  EXPECT_EQ(d.position, Vec3(1, 2, 3));
  // Measures the distance between the two directions with a tolerance, since a rotation built from
  // angles carries rounding errors.
  EXPECT_NEAR(glm::length(d.rotation * kForward - Vec3(1, 0, 0)), 0, 1e-5f);
  EXPECT_FLOAT_EQ(d.farClip, 600);
  EXPECT_FLOAT_EQ(d.viewport.x, 0.5f);
  EXPECT_FLOAT_EQ(d.depth, 2);
  EXPECT_EQ(d.cullingMask, 5u);
  EXPECT_EQ(d.clear, ClearMode::SolidColor);
  EXPECT_TRUE(d.active);

  // The component and the renderer name their clear modes differently, so each remaining pair is
  // checked; SolidColor was covered above.
  const struct {
    CameraClearFlags flags;
    ClearMode mode;
  } clears[] = {{CameraClearFlags::Skybox, ClearMode::Sky}, {CameraClearFlags::Depth, ClearMode::DepthOnly}, {CameraClearFlags::Nothing, ClearMode::Nothing}};
  for (const auto& k : clears) {
    c->clearFlags = k.flags;
    EXPECT_EQ(c->Describe().clear, k.mode);
  }

  // Out-of-range values are drawn with safe ones, and the problem is named.
  c->fieldOfView = 0;
  c->nearClipPlane = -1;
  std::string problem;
  // The problem argument is optional, as the calls above show. A field of view of 0 is replaced by
  // 60, and a negative near plane by a positive one.
  d = c->Describe(&problem);
  EXPECT_FLOAT_EQ(d.fieldOfView, 60);
  EXPECT_GT(d.nearClip, 0);
  EXPECT_NE(problem.find("fieldOfView"), std::string::npos);

  // Active means enabled on an active object; Main finds the one tagged "MainCamera".
  EXPECT_EQ(CameraComponent::Main(engine), nullptr);
  o->SetTag("MainCamera");
  EXPECT_EQ(CameraComponent::Main(engine), c);
  // The tag is still set, so Main has to skip a camera whose object is inactive as well as match
  // the tag.
  o->SetActive(false);
  EXPECT_FALSE(c->Describe().active);
  EXPECT_EQ(CameraComponent::Main(engine), nullptr);
}

TEST_F(SceneComponents, CameraProjectsWorldPointsToTheScreen) {
  Object* o = engine.CreateObject("Cam");
  auto* c = o->AddComponent<CameraComponent>();
  // The camera sits at the origin facing +z, so a point straight ahead lands at half of 1280 by
  // 720. The returned z is the distance in world units, here 10, not a depth from 0 to 1.
  const Vec3 centre = c->WorldToScreenPoint({0, 0, 10}, {1280, 720});
  EXPECT_NEAR(centre.x, 640, 0.01f);
  EXPECT_NEAR(centre.y, 360, 0.01f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(c->WorldToScreenPoint({1, 1, 10}, {1280, 720}).x, 640) << "+x is to the camera's right";
  c->rect = {0.5f, 0, 0.5f, 1};  // the right half
  // The viewport starts at 640 and is 640 wide, so its centre is 640 + 320 = 960. The result is in
  // pixels of the whole screen, not of the viewport.
  EXPECT_NEAR(c->WorldToScreenPoint({0, 0, 10}, {1280, 720}).x, 960, 0.01f);
}

TEST_F(SceneComponents, LightShinesAlongItsObjectsForwardAxis) {
  Object* o = engine.CreateObject("Lamp");
  o->SetPosition({0, 6, 0});
  // A positive pitch lowers the forward axis: 90 degrees turns +z into -y.
  o->SetEulerAngles({90, 0, 0});  // pitched straight down
  auto* l = o->AddComponent<LightComponent>();
  l->lightType = LightKind::Spot;
  l->spotAngle = 120;
  l->range = 13;
  const Light d = l->Describe();
  EXPECT_EQ(d.type, LightType::Spot);
  EXPECT_NEAR(glm::length(d.direction - Vec3(0, -1, 0)), 0, 1e-5f);
  EXPECT_EQ(d.position, Vec3(0, 6, 0));
  // The angle is handed on as it was set, neither halved nor turned into radians.
  EXPECT_FLOAT_EQ(d.spotAngle, 120);
  EXPECT_FLOAT_EQ(d.range, 13);
}

TEST_F(SceneComponents, LinePointsFollowTheObjectUnlessInWorldSpace) {
  Object* o = engine.CreateObject("Route");
  o->SetPosition({10, 0, 0});
  auto* line = o->AddComponent<LineRenderer>();
  line->positions = {{0, 0, 0}, {0, 0, 5}};
  // The object stands at x 10, yet the point comes back unchanged, because world space is the
  // default.
  EXPECT_EQ(line->Strip().points[1], Vec3(0, 0, 5));
  line->useWorldSpace = false;
  // Now the object's position is added: (0, 0, 5) becomes (10, 0, 5). The stored positions stay
  // local.
  EXPECT_EQ(line->Strip().points[1], Vec3(10, 0, 5));

  // The route line's updates: a new point count, then the points.
  line->SetPositionCount(4);
  EXPECT_EQ(line->positions.back(), Vec3(0, 0, 5)) << "grown with copies of the last point";
  line->SetPosition(3, {1, 2, 3});
  EXPECT_EQ(line->positions[3], Vec3(1, 2, 3));
  // The next two calls pass bad values on purpose, an index beyond the four points and a negative
  // count, so the log is kept quiet around them. The negative count leaves the line empty.
  Log::SetEcho(false);
  line->SetPosition(7, {9, 9, 9});
  line->SetPositionCount(-2);
  Log::SetEcho(true);
  EXPECT_TRUE(line->positions.empty());
}

TEST_F(SceneComponents, ParticleSystemPlaysStopsAndClearsWithItsObject) {
  Object* o = engine.CreateObject("Smoke");
  auto* p = o->AddComponent<ParticleSystem>();
  p->emissionRate = 60;
  p->lifetimeMin = p->lifetimeMax = 0.5f;
  // The fields were written after the component was added, so they are handed over explicitly
  // before the first frame.
  p->ApplySettings();
  // Half a second at 60 per second gives about 30 births; the check for more than 10 leaves room
  // for rounding and start-up.
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  EXPECT_TRUE(p->isEmitting()) << "plays on awake";
  EXPECT_GT(p->particleCount(), 10);

  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  EXPECT_GT(p->particleCount(), 0) << "the living ones fade out";
  // 40 frames are about 0.67 s, longer than the 0.5 s life, so even the youngest particle is gone.
  for (int i = 0; i < 40; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(p->particleCount(), 0);

  // Emit works on a stopped system, and its particles count at once, before another frame runs.
  p->Emit(5);
  EXPECT_EQ(p->particleCount(), 5);
  // Deactivating the object clears them; activating it plays afresh.
  o->SetActive(false);
  EXPECT_EQ(p->particleCount(), 0);
  o->SetActive(true);
  engine.Frame(1.0 / 60);
  // The earlier Stop does not carry over: activating the object starts emission again.
  EXPECT_TRUE(p->isEmitting());

  // Time scale 0 freezes the smoke.
  engine.Frame(1.0 / 60);
  const int before = p->particleCount();
  engine.time().SetTimeScale(0);
  // At normal speed these frames would last a sixth of a second and add about ten particles. With
  // no time passing there must be neither births nor deaths.
  for (int i = 0; i < 10; ++i) engine.Frame(1.0 / 60);
  EXPECT_EQ(p->particleCount(), before);
}

TEST(Primitives, EveryNamedShapeIsADrawableMesh) {
  for (const char* name : {"Cube", "Sphere", "Cylinder", "Capsule", "Plane", "Quad", "Wedge"}) {
    EXPECT_TRUE(IsPrimitiveName(name));
    const MeshData m = MakePrimitive(name);
    // ValidateMesh returns the problem as text, so an empty string means that the mesh is valid.
    EXPECT_EQ(ValidateMesh(m), "") << name;
    EXPECT_EQ(m.name, name);
  }
  // Names are case-sensitive, and an unknown one gives a mesh without vertices, so callers can
  // test for that.
  EXPECT_FALSE(IsPrimitiveName("cube"));
  EXPECT_TRUE(MakePrimitive("Teapot").vertices.empty());
}

}  // namespace
}  // namespace ks
