// Meshes, cameras, culling and batching, checked on real pixels.
#include "tests/render/gl_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ks::test {
namespace {

using Scene = GlTest;

TEST_F(Scene, ClearsTheScreenToTheCameraColour) {
  Camera c = Front();
  c.clearColor = {0.2f, 0.4f, 0.6f, 1};
  R().Render({&c, 1});
  const Image img = Screen();
  // Fatal, since the probes below take their coordinates from kScreenW and would mean nothing in a
  // picture of another width.
  ASSERT_EQ(img.width, kScreenW);
  // Two opposite corners and the centre, so a clear that reached just part of the screen shows.
  // The first pair names its type because the braced ones after it cannot be deduced on their own.
  for (auto [x, y] : {std::pair{0, 0}, {kScreenW - 1, kScreenH - 1}, {kScreenW / 2, kScreenH / 2}})
    EXPECT_TRUE(Near(Px(img, x, y), c.clearColor, 0.01f)) << x << "," << y;
}

TEST_F(Scene, ALitBoxAheadFillsTheCentre) {
  auto box = MakeMesh(MakeBox({2, 2, 2}));
  auto mat = Lit({0.8f, 0.8f, 0.8f, 1});
  Light sun;
  sun.type = LightType::Directional;
  // The direction is the way the light travels: z = 1 points away from a camera that looks along
  // +z, so the face turned to the camera is the one lit.
  sun.direction = {0.3f, -0.4f, 1};  // from behind the camera onto the box's front
  R().AddLight(sun);
  R().Submit(*box, *mat, At({0, 0, 6}));
  const Image img = Shot(Front());
  EXPECT_GT(Luma(Px(img, 32, 32)), 0.5f);
  EXPECT_LT(Luma(Px(img, 1, 1)), 0.01f);  // background stays clear
}

// World axes are left-handed with the camera looking along +z: what is on its right (+x)
// must be drawn on the right of the picture, what is above on the top.
TEST_F(Scene, ThePictureIsNotMirrored) {
  auto box = MakeMesh(MakeCube());
  auto red = Unlit({1, 0, 0, 1}), blue = Unlit({0, 0, 1, 1}), green = Unlit({0, 1, 0, 1});
  // All three sit 2.5 off the view axis at the same depth, so a picture mirrored in x would swap
  // red and blue, and one flipped in y would put green at the bottom.
  R().Submit(*box, *red, At({2.5f, 0, 10}));
  R().Submit(*box, *blue, At({-2.5f, 0, 10}));
  R().Submit(*box, *green, At({0, 2.5f, 10}));
  const Image img = Shot(Front());
  // Mean position of the pixels in which one colour channel is bright. The boxes are pure red,
  // green and blue and unlit, so each channel picks out a single box.
  auto where = [&](int channel) {
    Vec2 sum(0);
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Px(img, x, y)[channel] > 0.5f) sum += Vec2(x, y), ++n;
    // With no bright pixel, (-1, -1) stands in for a division by zero.
    return n ? sum / float(n) : Vec2(-1);
  };
  EXPECT_GT(where(0).x, 40);  // red right
  EXPECT_LT(where(2).x, 24);  // blue left
  // Green sits on the vertical axis, so its x is near the middle. This also rules out the -1 of
  // "no green found", which would pass the row check that follows.
  EXPECT_GT(where(1).x, 24);
  EXPECT_LT(where(1).y, 24);  // green up (rows count from the top)
}

// One case of the parameterised test below. `make` is a plain function pointer, so the lambdas
// that fill it must capture nothing and carry their sizes inside.
struct Shape {
  const char* name;
  MeshData (*make)();
  Quat turn;  // of the shape in front of the camera
};

// Joins the GL fixture to gtest's parameter interface: a TEST_P on it runs once for each Shape,
// with GetParam() giving the current one.
class ShapesFromOutside : public GlTest, public ::testing::WithParamInterface<Shape> {};

// Back faces are culled: a wrongly wound primitive shows a hole where it should show itself.
TEST_P(ShapesFromOutside, AreSolidWithCullingOn) {
  auto mesh = MakeMesh(GetParam().make());
  auto mat = Unlit({1, 1, 1, 1});
  // The turn applies first, about the shape's own origin, and the move second. The other way
  // round, the turn would swing the shape about the camera: kFaceUpTowardCamera would take (0, 0,
  // 4) to (0, 4, 0), out of the centre.
  R().Submit(*mesh, *mat, glm::translate(Mat4(1), {0, 0, 4}) * glm::mat4_cast(GetParam().turn));
  const Image img = Shot(Front(), 32, 32);
  EXPECT_GT(Luma(Px(img, 16, 16)), 0.9f);
}

// The identity turn; w comes first in this constructor.
const Quat kNone(1, 0, 0, 0);
// Minus 90 degrees about x takes +y to -z, so a side that faced up now faces the camera.
const Quat kFaceUpTowardCamera = glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0));
// The last argument makes each Shape's name part of its test's name, so names must be unique and
// hold just letters, digits and underscores. The cylinder and the wedge come twice, under
// different turns, to show another side.
INSTANTIATE_TEST_SUITE_P(
    All, ShapesFromOutside,
    ::testing::Values(Shape{"box", [] { return MakeBox({1, 2, 1}); }, kNone}, Shape{"cube", [] { return MakeCube(); }, kNone},
                      Shape{"plane", [] { return MakePlane(2, 2); }, kFaceUpTowardCamera},
                      Shape{"quad", [] { return MakeQuad(2, 2); }, kNone},
                      Shape{"cylinder", [] { return MakeCylinder(0.5f, 2); }, kNone},
                      Shape{"cylinder_cap", [] { return MakeCylinder(0.5f, 2); }, kFaceUpTowardCamera},
                      Shape{"sphere", [] { return MakeSphere(1); }, kNone},
                      Shape{"capsule", [] { return MakeCapsule(0.5f, 2); }, kNone},
                      Shape{"wedge_slope", [] { return MakeWedge(); }, kNone},
                      Shape{"wedge_back", [] { return MakeWedge(); }, glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scene, AQuadSeenFromBehindIsCulledUnlessDoubleSided) {
  auto quad = MakeMesh(MakeQuad(2, 2));
  auto mat = Unlit({1, 1, 1, 1});
  // Half a turn about y points the quad's front along +z, away from the camera.
  const Mat4 turned = glm::translate(Mat4(1), {0, 0, 4}) * glm::mat4_cast(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
  R().Submit(*quad, *mat, turned);
  EXPECT_LT(Luma(Px(Shot(Front(), 16, 16), 8, 8)), 0.01f);
  // Changed after Submit and with no new Submit: the second Shot draws the same queued quad and
  // must pick up the material as it is now.
  mat->doubleSided = true;
  EXPECT_GT(Luma(Px(Shot(Front(), 16, 16), 8, 8)), 0.9f);
}

TEST_F(Scene, ASharedMaterialChangesEveryUser) {
  auto box = MakeMesh(MakeCube());
  auto paint = Unlit({1, 0, 0, 1});
  R().Submit(*box, *paint, At({-1.5f, 0, 6}));
  R().Submit(*box, *paint, At({1.5f, 0, 6}));
  Image img = Shot(Front());
  EXPECT_TRUE(Near(Px(img, 18, 32), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 46, 32), {1, 0, 0, 1}));
  // The queued boxes refer to the material rather than to a copy of its colour, so one write must
  // recolour both, 14 pixels either side of column 32.
  paint->color = {0, 1, 0, 1};
  img = Shot(Front());
  EXPECT_TRUE(Near(Px(img, 18, 32), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 46, 32), {0, 1, 0, 1}));
}

TEST_F(Scene, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera back = Front(), right = Front(), off = Front();
  back.clearColor = {1, 0, 0, 1};
  right.clearColor = {0, 1, 0, 1};
  right.depth = 1;
  // Fractions of the screen as x, y, width, height: the right half. The probes at columns 47 and
  // 48 lie on either side of its left edge.
  right.viewport = {0.5f, 0, 0.5f, 1};
  off.clearColor = {0, 0, 1, 1};
  // The highest depth and a full-size viewport: were this inactive camera drawn, it would come
  // last and turn the whole screen blue.
  off.depth = 2;
  off.active = false;
  // `back` has to be drawn first although it is listed last, or its full-screen red clear would
  // wipe out the green half.
  const Camera cameras[] = {right, off, back};  // out of order on purpose
  R().Render(cameras);
  const Image img = Screen();
  EXPECT_TRUE(Near(Px(img, 10, 32), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 47, 32), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 48, 32), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 90, 5), {0, 1, 0, 1}));
}

TEST_F(Scene, CamerasSeeOnlyTheirLayers) {
  auto box = MakeMesh(MakeCube());
  auto mat = Unlit({1, 1, 1, 1});
  // The last argument is a bit mask tested against the camera's cullingMask: 2 & 1 is 0, so the
  // box is hidden, while 2 & 3 is 2, so it is drawn.
  R().Submit(*box, *mat, At({0, 0, 4}), 2);
  Camera c = Front();
  c.cullingMask = 1;
  EXPECT_LT(Luma(Px(Shot(c, 16, 16), 8, 8)), 0.01f);
  c.cullingMask = 3;
  EXPECT_GT(Luma(Px(Shot(c, 16, 16), 8, 8)), 0.9f);
}

TEST_F(Scene, ObjectsOfOneMaterialAndMeshAreDrawnInOneCall) {
  auto box = MakeMesh(MakeCube());
  auto a = Lit({1, 0, 0, 1}), b = Lit({0, 0, 1, 1});
  // A grid 20 wide and 15 high, x from -10 to 9 and y from -7 to 7. The materials alternate, so
  // neighbours in the queue never share one, and two draw calls are reached just by grouping the
  // whole queue.
  for (int i = 0; i < 300; ++i) R().Submit(*box, i % 2 ? *a : *b, At({float(i % 20) - 10, float(i / 20) - 7, 40}));
  R().Submit(*box, *a, At({0, 0, -10}));  // behind the camera
  Shot(Front());
  EXPECT_EQ(R().Stats().drawCalls, 2);
  // 301 boxes were submitted; the one behind the camera counts as culled and not as an instance.
  EXPECT_EQ(R().Stats().instances, 300);
  EXPECT_EQ(R().Stats().culled, 1);
}

TEST_F(Scene, TransparentSurfacesBlendFarthestFirst) {
  auto quad = MakeMesh(MakeQuad(4, 4));
  auto blue = Unlit({0, 0, 1, 1});
  auto red = Unlit({1, 0, 0, 0.5f}), green = Unlit({0, 1, 0, 0.5f});
  red->blend = green->blend = BlendMode::Alpha;
  R().Submit(*quad, *blue, At({0, 0, 10}));
  R().Submit(*quad, *red, At({0, 0, 4}));    // nearest: drawn last, so it dominates
  R().Submit(*quad, *green, At({0, 0, 6}));
  // Blue (0, 0, 1) under half green gives (0, 0.5, 0.5), and half red over that gives (0.5, 0.25,
  // 0.25). Blending in the order of submission, red before green, would end at (0.25, 0.5, 0.25).
  const Vec4 c = Px(Shot(Front(), 16, 16), 8, 8);
  EXPECT_NEAR(c.x, 0.5f, 0.03f);
  EXPECT_NEAR(c.y, 0.25f, 0.03f);
  EXPECT_NEAR(c.z, 0.25f, 0.03f);
}

TEST_F(Scene, BadResourcesAreRefusedWithTheirNames) {
  std::string error;
  MeshData broken = MakeCube();
  broken.name = "crate";
  // An index far beyond the cube's vertices.
  broken.indices.push_back(12345);
  EXPECT_EQ(R().CreateMesh(broken, error), nullptr);
  EXPECT_NE(error.find("crate"), std::string::npos) << error;
  // The zero width is what is refused here; null pixels alone are accepted, as the glyph atlas
  // test relies on. `error` is not cleared between the cases, so each one looks for a name of its
  // own.
  EXPECT_EQ(R().CreateTexture(0, 4, TextureFormat::RGBA8, nullptr, {TextureFilter::Linear, TextureWrap::Clamp, "tiny"}, error),
            nullptr);
  EXPECT_NE(error.find("tiny"), std::string::npos) << error;
  Image short_(4, 4);
  // Ten elements cannot fill 16 pixels, even at one element each.
  short_.pixels.resize(10);
  EXPECT_EQ(R().CreateTexture(short_, {TextureFilter::Linear, TextureWrap::Clamp, "short"}, error), nullptr);
  EXPECT_NE(error.find("short"), std::string::npos) << error;
}

TEST_F(Scene, EveryShaderVariantBuilds) {
  std::string error;
  // The streamed text puts the reason for a failed build into the test's output.
  EXPECT_TRUE(R().PrewarmShaders(error)) << error;
}

}  // namespace
}  // namespace ks::test
