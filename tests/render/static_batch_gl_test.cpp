// Static batching on a real GLES 3.0 context: three boxes that stand still are baked into one
// batch, and whatever then happens to the middle one shows at once, never its baked copy.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/render_system.h"
#include "tests/render/scene_gl_fixture.h"

namespace ks::test {
namespace {

constexpr int kSteady = 3;  // frames a renderer stands still before it is baked

class StaticBatchRender : public SceneGlTest {
public:  // the cases below reach in through the fixture
  using SceneGlTest::engine;
  void SetUp() override {
    SceneGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Start();
  }
  // A camera at the origin looking along +z at three red boxes in a row, the middle one on
  // a holder object; all three share one material. Starts over on a fresh engine.
  void Start() {
    NewEngine();
    rs->SetStaticBatching(true, kSteady);
    camera = AddCamera("Cam");
    red = Flat({1, 0, 0, 1});
    left = AddBox("Left", {-1.2f, 0, 5}, red);
    holder = engine->CreateObject("Holder");
    mid = AddBox("Mid", {0, 0, 5}, red);
    mid->object().SetParent(holder);
    right = AddBox("Right", {1.2f, 0, 5}, red);
  }
  // Runs frames until all three boxes are drawn from their batch.
  void Bake() {
    for (int i = 0; i <= kSteady + 1 && rs->staticBatches().partsDrawn() < 3; ++i) Frame();
    ASSERT_EQ(rs->staticBatches().partsDrawn(), 3);
  }
  static Vec4 LeftPx(const Image& i) { return Px(i, kScreenW / 2 - 16, kScreenH / 2); }
  static Vec4 MidPx(const Image& i) { return Px(i, kScreenW / 2, kScreenH / 2); }
  static Vec4 RightPx(const Image& i) { return Px(i, kScreenW / 2 + 16, kScreenH / 2); }

  CameraComponent* camera = nullptr;
  std::shared_ptr<MaterialAsset> red;
  MeshRenderer *left = nullptr, *mid = nullptr, *right = nullptr;
  Object* holder = nullptr;
};

TEST_F(StaticBatchRender, StillBoxesAreBakedOnlyAfterStandingStillAndLookTheSame) {
  const Image before = Frame();
  EXPECT_EQ(rs->staticBatches().partsDrawn(), 0) << "nothing is baked on its first frame";
  const int callsBefore = rs->stats().drawCalls;
  Bake();
  const Image after = Frame();
  EXPECT_EQ(rs->staticBatches().batchesMade(), 1);
  EXPECT_LE(rs->stats().drawCalls, callsBefore);
  ASSERT_EQ(before.width, after.width);
  int differ = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const Vec4 b = Px(before, x, y);
      differ += !Near(Px(after, x, y), {b.r, b.g, b.b, b.a}, 1.0f / 255);
    }
  EXPECT_EQ(differ, 0) << "the baked boxes cover the same pixels in the same colour";
}

TEST_F(StaticBatchRender, BatchingOffDrawsEveryRendererOnItsOwn) {
  rs->SetStaticBatching(false);
  for (int i = 0; i < kSteady * 4; ++i) Frame();
  EXPECT_EQ(rs->staticBatches().partsDrawn(), 0);
  EXPECT_TRUE(Near(MidPx(Frame()), {1, 0, 0, 1}));
}

// Each change to the baked middle box, and how the middle of the screen looks right after it.
TEST_F(StaticBatchRender, AChangeToABakedRendererShowsOnTheVeryNextFrame) {
  struct Case {
    const char* what;
    std::function<void(StaticBatchRender&)> change;
    Color middle;
  };
  const Color black{0, 0, 0, 1}, red{1, 0, 0, 1};
  const Case cases[] = {
      {"moved away", [](StaticBatchRender& t) { t.mid->object().SetPosition({0, 50, 5}); }, black},
      {"its parent moved", [](StaticBatchRender& t) { t.holder->SetPosition({0, 50, 0}); }, black},
      {"scaled down to nothing visible", [](StaticBatchRender& t) { t.mid->object().SetLocalScale(Vec3(0.01f)); }, black},
      {"object deactivated", [](StaticBatchRender& t) { t.mid->object().SetActive(false); }, black},
      {"parent deactivated", [](StaticBatchRender& t) { t.holder->SetActive(false); }, black},
      {"renderer disabled", [](StaticBatchRender& t) { t.mid->SetEnabled(false); }, black},
      // Destruction takes effect at the end of the frame it was asked for in.
      {"object destroyed",
       [](StaticBatchRender& t) {
         t.engine->Destroy(&t.mid->object());
         t.engine->Frame(1.0 / 60);
       },
       black},
      {"renderer destroyed",
       [](StaticBatchRender& t) {
         t.engine->Destroy(t.mid);
         t.engine->Frame(1.0 / 60);
       },
       black},
      {"put on a layer the camera leaves out",
       [](StaticBatchRender& t) {
         t.mid->layer = 2;
         t.camera->cullingMask = ~(1 << 2);
       },
       black},
      {"another mesh",
       [](StaticBatchRender& t) {
         MeshData away = MakeBox(Vec3(1));
         for (Vertex& v : away.vertices) v.position.y += 50;
         t.mid->mesh = std::make_shared<MeshAsset>(std::move(away));
       },
       black},
      {"another shared material", [](StaticBatchRender& t) { t.mid->sharedMaterial = Flat({0, 1, 0, 1}); }, {0, 1, 0, 1}},
      {"its own copy recoloured", [](StaticBatchRender& t) { t.mid->material()->SetColor({0, 0, 1, 1}); }, {0, 0, 1, 1}},
      {"the shared material recoloured", [](StaticBatchRender& t) { t.red->SetColor({1, 1, 0, 1}); }, {1, 1, 0, 1}},
      {"made see-through",
       [](StaticBatchRender& t) {
         Material glass("glass");
         glass.color = {1, 1, 1, 0.5f};
         glass.lit = false;
         glass.blend = BlendMode::Alpha;
         t.mid->sharedMaterial = std::make_shared<MaterialAsset>(glass);
       },
       {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    ASSERT_NO_FATAL_FAILURE(Bake());
    c.change(*this);
    const Image img = Frame();
    EXPECT_TRUE(Near(MidPx(img), c.middle)) << MidPx(img).r << " " << MidPx(img).g << " " << MidPx(img).b;
    const bool sharedRecolour = c.middle.g == 1 && c.middle.r == 1;
    const Color neighbour = sharedRecolour ? c.middle : red;
    EXPECT_TRUE(Near(LeftPx(img), neighbour)) << "the boxes beside it are still drawn from the batch";
    EXPECT_TRUE(Near(RightPx(img), neighbour));
    // Still right a few frames on, once the changed box may have been baked anew.
    for (int i = 0; i < kSteady * 3; ++i) Frame();
    EXPECT_TRUE(Near(MidPx(Frame()), c.middle)) << "later";
  }
}

TEST_F(StaticBatchRender, ARendererBackWhereItWasIsDrawnFromItsBatchAgain) {
  Bake();
  mid->object().SetActive(false);
  Frame();
  EXPECT_EQ(rs->staticBatches().partsDrawn(), 2);
  mid->object().SetActive(true);
  EXPECT_TRUE(Near(MidPx(Frame()), {1, 0, 0, 1}));
  EXPECT_EQ(rs->staticBatches().partsDrawn(), 3) << "unchanged, it needs no new batch";

  // One that moves on and off is drawn where it is each frame, on its own.
  for (int i = 0; i < kSteady * 4; ++i) {
    const bool away = i % 2 == 0;
    mid->object().SetPosition({0, away ? 50.0f : 0.0f, 5});
    const Image img = Frame();
    ASSERT_TRUE(Near(MidPx(img), away ? Color{0, 0, 0, 1} : Color{1, 0, 0, 1})) << "frame " << i;
  }
  EXPECT_EQ(rs->staticBatches().partsDrawn(), 2);
}

}  // namespace
}  // namespace ks::test
