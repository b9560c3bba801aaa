// Scene-level GL tests: an engine whose RenderSystem draws into the shared offscreen context,
// with helpers for the usual camera, flat materials and boxes, and a frame read back.
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/render_system.h"
#include "tests/render/gl_fixture.h"

namespace ks::test {

class SceneGlTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    NewEngine();
  }
  // A fresh engine (the last one, if any, goes first) drawing at the test screen's size.
  void NewEngine() {
    engine.reset();
    engine = std::make_unique<Engine>();
    rs = &engine->AddModule(std::make_unique<RenderSystem>());
    rs->AttachRenderer(&R());
    rs->SetScreenSize(kScreenW, kScreenH);
  }
  void TearDown() override {
    engine.reset();
    GlTest::TearDown();
  }

  static std::shared_ptr<MaterialAsset> Flat(const Color& c, bool lit = false) {
    Material m("flat");
    m.color = c;
    m.lit = lit;
    auto a = std::make_shared<MaterialAsset>(m);
    a->SetName(lit ? "lit" : "flat");
    return a;
  }
  // A camera at `at` looking along +z that clears to black.
  CameraComponent* AddCamera(const std::string& name, const Vec3& at = Vec3(0)) {
    Object* o = engine->CreateObject(name);
    o->SetPosition(at);
    auto* c = o->AddComponent<CameraComponent>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  MeshRenderer* AddBox(const std::string& name, const Vec3& at, std::shared_ptr<MaterialAsset> m, const Vec3& size = Vec3(1)) {
    Object* o = engine->CreateObject(name);
    o->SetPosition(at);
    o->SetLocalScale(size);
    auto* r = o->AddComponent<MeshRenderer>();
    r->primitive = "Cube";
    r->sharedMaterial = std::move(m);
    return r;
  }
  // One engine frame, and the screen it drew.
  Image Frame() {
    engine->Frame(1.0 / 60);
    Image img;
    std::string error;
    EXPECT_TRUE(rs->ReadScreen(img, error)) << error;
    return img;
  }

  std::unique_ptr<Engine> engine;
  RenderSystem* rs = nullptr;
};

}  // namespace ks::test
