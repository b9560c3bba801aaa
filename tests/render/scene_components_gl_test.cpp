// The render scene layer on a real GLES 3.0 context: scene objects with renderer, camera and
// light components drawn by a RenderSystem through an engine frame, checked by their pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/line_renderer.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"
#include "engine/render/components/render_system.h"
#include "tests/render/scene_gl_fixture.h"

namespace ks::test {
namespace {

class SceneRender : public SceneGlTest {
protected:
  Vec4 Centre(const Image& img) { return Px(img, img.width / 2, img.height / 2); }
};

TEST_F(SceneRender, AMeshRendererInFrontOfACameraIsDrawnWhileBothAreActive) {
  AddCamera("Cam");
  MeshRenderer* box = AddBox("Box", {0, 0, 5}, Flat({1, 0, 0, 1}));
  EXPECT_TRUE(Near(Centre(Frame()), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(Frame(), 2, 2), {0, 0, 0, 1})) << "the box covers the middle only";

  box->SetEnabled(false);
  EXPECT_TRUE(Near(Centre(Frame()), {0, 0, 0, 1})) << "a disabled renderer is not drawn";
  box->SetEnabled(true);
  box->object().SetActive(false);
  EXPECT_TRUE(Near(Centre(Frame()), {0, 0, 0, 1})) << "nor one on an inactive object";
  box->object().SetActive(true);
  box->layer = 3;
  EXPECT_TRUE(Near(Centre(Frame()), {1, 0, 0, 1})) << "cameras see every layer by default";
}

TEST_F(SceneRender, CamerasFollowTheirObjectsDepthAndActiveState) {
  CameraComponent* front = AddCamera("Front");
  AddBox("Ahead", {0, 0, 5}, Flat({1, 0, 0, 1}));
  AddBox("Behind", {0, 0, -5}, Flat({0, 0, 1, 1}));
  CameraComponent* back = AddCamera("Back");
  back->object().SetEulerAngles({0, 180, 0});
  back->depth = 1;  // drawn last: its picture wins
  EXPECT_TRUE(Near(Centre(Frame()), {0, 0, 1, 1}));
  back->object().SetActive(false);
  EXPECT_TRUE(Near(Centre(Frame()), {1, 0, 0, 1})) << "a camera on an inactive object does not draw";
  front->rect = {0, 0, 0.5f, 1};  // the left half only
  const Image img = Frame();
  EXPECT_TRUE(Near(Px(img, kScreenW / 4, kScreenH / 2), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, kScreenW * 3 / 4, kScreenH / 2), {0, 0, 0, 1})) << "the rest of the screen starts black";

  // Culling: a camera that leaves out layer 2 does not draw what is on it.
  front->rect = {0, 0, 1, 1};
  engine->Find("Ahead")->GetComponent<MeshRenderer>()->layer = 2;
  front->cullingMask = ~(1 << 2);
  EXPECT_TRUE(Near(Centre(Frame()), {0, 0, 0, 1}));
}

TEST_F(SceneRender, NightThroughEngineSettingsIsDarkerThanDay) {
  CameraComponent* cam = AddCamera("Cam");
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->object().SetEulerAngles({-10, 0, 0});  // a little sky above the box
  AddBox("House", {0, 0, 6}, Flat({0.8f, 0.8f, 0.8f, 1}, /*lit=*/true), {6, 3, 1});
  Object* sun = engine->CreateObject("Sun");
  auto* light = sun->AddComponent<LightComponent>();
  light->lightType = LightKind::Directional;
  sun->SetEulerAngles({30, 180, 0});  // shining back onto the box's face

  RenderSettings& s = engine->settings().render;
  s.ambientIntensity = 1;
  s.skybox = "DaySky";
  s.fog = true;
  s.fogColor = {142 / 255.0f, 169 / 255.0f, 178 / 255.0f, 1};
  const Image day = Frame();
  s.ambientIntensity = 0.5f;
  s.skybox = "NightSky";
  s.fogColor = {34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
  sun->SetActive(false);
  const Image night = Frame();
  EXPECT_LT(MeanLuma(night), MeanLuma(day) * 0.5f) << MeanLuma(night) << " against " << MeanLuma(day);
  // The box's face: lit by the sun and ambient by day, by half the ambient at night.
  EXPECT_LT(Luma(Centre(night)), Luma(Centre(day)) * 0.6f);
  // The sky itself changes (top row).
  EXPECT_LT(Luma(Px(night, kScreenW / 2, 1)), Luma(Px(day, kScreenW / 2, 1)) * 0.5f);
}

TEST_F(SceneRender, ASharedMaterialChangeShowsOnEveryRendererThatUsesIt) {
  AddCamera("Cam");
  auto shared = Flat({1, 0, 0, 1});
  MeshRenderer* left = AddBox("Left", {-1.2f, 0, 5}, shared);
  MeshRenderer* right = AddBox("Right", {1.2f, 0, 5}, shared);
  auto leftPx = [&](const Image& i) { return Px(i, kScreenW / 2 - 16, kScreenH / 2); };
  auto rightPx = [&](const Image& i) { return Px(i, kScreenW / 2 + 16, kScreenH / 2); };
  Image img = Frame();
  ASSERT_TRUE(Near(leftPx(img), {1, 0, 0, 1}) && Near(rightPx(img), {1, 0, 0, 1}));

  shared->SetColor({0, 1, 0, 1});
  img = Frame();
  EXPECT_TRUE(Near(leftPx(img), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(rightPx(img), {0, 1, 0, 1}));

  right->material()->SetColor({0, 0, 1, 1});
  img = Frame();
  EXPECT_TRUE(Near(leftPx(img), {0, 1, 0, 1})) << "a renderer's own copy changes that renderer only";
  EXPECT_TRUE(Near(rightPx(img), {0, 0, 1, 1}));
  (void)left;
}

// Spheres small on screen are drawn from coarser stand-ins, on their own and baked alike.
TEST_F(SceneRender, AFarSphereTakesFewerTrianglesAndStillCoversItsMiddle) {
  CameraComponent* cam = AddCamera("Cam");
  auto red = Flat({1, 0, 0, 1});
  MeshRenderer* a = AddBox("A", {0, 0, 6}, red, Vec3(10));
  MeshRenderer* b = AddBox("B", {40, 0, 6}, red, Vec3(10));  // out of view: a batch needs two
  a->primitive = b->primitive = "Sphere";
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "baked" : "on their own");
    rs->SetStaticBatching(batched, 1);
    auto triangles = [&](float distance) {
      cam->object().SetPosition({0, 0, 6 - distance});
      Image img;
      for (int i = 0; i < 3; ++i) img = Frame();  // long enough to be baked
      EXPECT_EQ(rs->staticBatches().partsDrawn(), batched ? 2 : 0);
      EXPECT_TRUE(Near(Centre(img), {1, 0, 0, 1})) << "at " << distance;
      return rs->stats().triangles;
    };
    const long long nearTris = triangles(6), farTris = triangles(100);
    EXPECT_LT(farTris * 3, nearTris) << nearTris << " near, " << farTris << " far";
  }
}

TEST_F(SceneRender, ARenderTextureCameraFeedsAMaterial) {
  // Far away, a green box that only the map camera sees.
  CameraComponent* map = AddCamera("MapCam", {100, 0, 0});
  map->targetTexture = std::make_shared<RenderTextureAsset>(32, 32);
  map->targetTexture->SetName("Map");
  map->depth = 5;  // render-texture cameras draw first whatever their depth
  AddBox("Target", {100, 0, 3}, Flat({0, 1, 0, 1}), {4, 4, 1});
  // On the screen, a quad showing the map camera's picture.
  AddCamera("Main");
  Material screen("screen");
  screen.lit = false;
  auto screenAsset = std::make_shared<MaterialAsset>(screen);
  screenAsset->renderTexture = map->targetTexture;
  Object* quad = engine->CreateObject("Screen");
  quad->SetPosition({0, 0, 2});
  quad->SetLocalScale({3, 3, 1});
  auto* r = quad->AddComponent<MeshRenderer>();
  r->primitive = "Quad";
  r->sharedMaterial = screenAsset;
  EXPECT_TRUE(Near(Centre(Frame()), {0, 1, 0, 1}));

  // The next frame shows what the map camera sees now.
  engine->Find("Target")->GetComponent<MeshRenderer>()->sharedMaterial->SetColor({1, 0, 1, 1});
  EXPECT_TRUE(Near(Centre(Frame()), {1, 0, 1, 1}));
}

TEST_F(SceneRender, LinesAndParticlesAreDrawn) {
  AddCamera("Cam");
  Object* lo = engine->CreateObject("Route");
  auto* line = lo->AddComponent<LineRenderer>();
  line->positions = {{-3, 0, 5}, {3, 0, 5}};
  line->width = 0.8f;
  line->sharedMaterial = Flat({1, 1, 0, 1});
  Image img = Frame();
  EXPECT_TRUE(Near(Centre(img), {1, 1, 0, 1}));
  line->SetEnabled(false);

  Object* po = engine->CreateObject("Puff");
  po->SetPosition({0, 0, 4});
  auto* p = po->AddComponent<ParticleSystem>();
  p->emitRadius = 0;
  p->startVelocity = Vec3(0);
  p->velocityJitter = Vec3(0);
  p->acceleration = Vec3(0);
  p->sizeOverLife = {{0, 2}};
  p->colorOverLife = {{0, {1, 1, 1, 1}}};
  p->ApplySettings();
  p->Stop();
  p->Emit(3);
  img = Frame();
  EXPECT_GT(Luma(Centre(img)), 0.2f) << "the default particle material draws a soft puff";
}

TEST_F(SceneRender, CapturesOfTheScreenAndOfACamera) {
  CameraComponent* cam = AddCamera("Cam");
  AddBox("Box", {0, 0, 5}, Flat({1, 0, 0, 1}));
  const std::filesystem::path dir = std::filesystem::path(KS_BINARY_DIR) / "test-data" / "render-scene-captures";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "double.png").string();
  std::filesystem::remove(file);

  bool screenDone = false;
  rs->RequestScreenCapture(file, 2, [&](bool ok, const std::string& error) {
    EXPECT_TRUE(ok) << error;
    screenDone = true;
  });
  const Image* shot = nullptr;
  Image copy;
  rs->RequestCameraCapture(*cam, 48, 40, [&](const Image* img, const std::string& error) {
    ASSERT_TRUE(img) << error;
    copy = *img;
    shot = &copy;
  });
  Frame();
  ASSERT_TRUE(screenDone);
  Image back;
  std::string error;
  ASSERT_TRUE(ReadPng(file, back, error)) << error;
  EXPECT_EQ(back.width, kScreenW * 2);
  EXPECT_EQ(back.height, kScreenH * 2);
  EXPECT_TRUE(Near(Px(back, back.width / 2, back.height / 2), {1, 0, 0, 1}));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 48);
  EXPECT_TRUE(Near(Centre(*shot), {1, 0, 0, 1}));

  // A camera switched off before its capture is served reports it instead of drawing.
  std::string why;
  rs->RequestCameraCapture(*cam, 16, 16, [&](const Image* img, const std::string& e) {
    EXPECT_FALSE(img);
    why = e;
  });
  cam->object().SetActive(false);
  EXPECT_NE(why.find("disabled or destroyed"), std::string::npos) << why;
}

}  // namespace
}  // namespace ks::test
