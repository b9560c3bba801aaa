// Sun, local lights, fog and sky.
#include "tests/render/gl_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace ks::test {
namespace {

using Lighting = GlTest;

TEST_F(Lighting, TheSunLightsFacesTurnedTowardIt) {
  auto box = MakeMesh(MakeCube());
  auto mat = Lit({1, 1, 1, 1});
  R().Environment().ambientIntensity = 0.2f;
  auto lumaWithSun = [&](const Vec3& travel) {
    R().BeginFrame(kScreenW, kScreenH);
    Light sun;
    sun.type = LightType::Directional;
    sun.direction = travel;
    R().AddLight(sun);
    R().Submit(*box, *mat, At({0, 0, 4}, Vec3(2)));
    return Luma(Px(Shot(Front(), 16, 16), 8, 8));
  };
  const float facing = lumaWithSun({0, 0, 1}), away = lumaWithSun({0, 0, -1});
  EXPECT_GT(facing, 0.9f);
  EXPECT_LT(away, 0.3f);
}

TEST_F(Lighting, ASpotLightsInsideItsConeOnly) {
  auto ground = MakeMesh(MakePlane(40, 40));
  auto mat = Lit({1, 1, 1, 1});
  R().Environment().ambientIntensity = 0;
  Light spot;
  spot.type = LightType::Spot;
  spot.position = {0, 3, 10};
  spot.direction = {0, -1, 0};
  spot.spotAngle = 40;
  spot.range = 8;
  spot.intensity = 2;
  R().AddLight(spot);
  // Decoys beyond the four a camera keeps, farther from where it looks.
  for (int i = 0; i < 5; ++i) {
    Light decoy = spot;
    decoy.position = {-15.0f + float(i) * 2, 3, 30};
    decoy.intensity = 0.01f;
    R().AddLight(decoy);
  }
  R().Submit(*ground, *mat, At({0, 0, 10}));
  Camera c = Front();
  c.position = {0, 12, 10};
  c.rotation = EulerToQuat({90, 0, 0});  // straight down
  const Image img = Shot(c);
  EXPECT_GT(Luma(Px(img, 32, 32)), 0.8f);  // under the lamp
  EXPECT_LT(Luma(Px(img, 32, 2)), 0.05f);  // outside its cone
}

// Each item is shaded with the local lights whose range and cone can reach its bounds: of a
// wall of ten blocks, the blocks a light reaches show it and the others stay dark.
TEST_F(Lighting, OfAWallOfBlocksTheOnesALightReachesShowIt) {
  auto block = MakeMesh(MakeCube());
  auto mat = Lit({1, 1, 1, 1});
  R().Environment().ambientIntensity = 0;
  auto point = [](const Vec3& at, float range) {
    Light l;
    l.type = LightType::Point;
    l.position = at;
    l.range = range;
    l.intensity = 6;
    return l;
  };
  auto spot = [&](const Vec3& at, const Vec3& dir, float angle, float range) {
    Light l = point(at, range);
    l.type = LightType::Spot;
    l.direction = dir;
    l.spotAngle = angle;
    return l;
  };
  struct Case {
    const char* what;
    Light light;
    bool leftLit, rightLit;
  };
  // The wall spans x -10..10 with its face toward the camera at z 19.5, 4 high.
  const Case cases[] = {
      {"point light before the right end", point({8, 0, 18}, 3), false, true},
      {"spot from the side onto the right end", spot({14, 0, 15}, glm::normalize(Vec3(-1, 0, 1)), 30, 14), false, true},
      {"spot from afar straight at the left end", spot({-8, 0, 0}, {0, 0, 1}, 20, 25), true, false},
      {"spot that points away", spot({-8, 0, 12}, {0, 0, -1}, 60, 20), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R().BeginFrame(kScreenW, kScreenH);
    R().AddLight(c.light);
    for (int i = 0; i < 10; ++i) R().Submit(*block, *mat, At({float(2 * i - 9), 0, 20}, {2, 4, 1}));
    Camera cam = Front();
    cam.fieldOfView = 22;
    const Image img = Shot(cam, 96, 32);
    float left = 0, right = 0;
    for (int x = 0; x < 24; ++x) {
      left = std::max(left, Luma(Px(img, x, 16)));
      right = std::max(right, Luma(Px(img, 95 - x, 16)));
    }
    EXPECT_EQ(left > 0.2f, c.leftLit) << "left end " << left;
    EXPECT_EQ(right > 0.2f, c.rightLit) << "right end " << right;
  }
}

TEST_F(Lighting, FogTintsFarThingsTowardTheFogColour) {
  auto box = MakeMesh(MakeCube());
  auto white = Unlit({1, 1, 1, 1});
  auto plain = Unlit({1, 1, 1, 1});
  plain->receivesFog = false;
  R().Environment().fog = {true, FogMode::Linear, {1, 0, 0, 1}, 0, 0, 100};
  R().Submit(*box, *white, At({-0.6f, 0, 5}));       // near, left
  R().Submit(*box, *white, At({6, 0, 80}, Vec3(8)));  // far, right
  R().Submit(*box, *plain, At({0, -8, 80}, Vec3(8)));  // far, below, ignores fog
  Camera c = Front();
  const Image img = Shot(c);
  const Vec4 near = Px(img, 22, 32), far = Px(img, 36, 32), exempt = Px(img, 32, 38);
  EXPECT_GT(near.y, 0.85f);
  EXPECT_LT(far.y, 0.3f);  // 80 % of the way to red
  EXPECT_GT(far.x, 0.95f);
  EXPECT_GT(exempt.y, 0.95f);
  for (FogMode mode : {FogMode::Exponential, FogMode::ExponentialSquared}) {
    R().Environment().fog = {true, mode, {1, 0, 0, 1}, 0.03f, 0, 0};
    const Image e = Shot(c);
    EXPECT_LT(Px(e, 36, 32).y, Px(e, 22, 32).y - 0.3f);
  }
  c.fog = false;  // a map camera sees through it
  EXPECT_GT(Px(Shot(c), 36, 32).y, 0.95f);
}

TEST_F(Lighting, TheNightSkyIsDarkerThanTheDaySky) {
  Camera c = Front();
  c.clear = ClearMode::Sky;
  c.rotation = EulerToQuat({-20, 0, 0});  // a little upward
  R().Environment().sky = MakeDaySkyMaterial();
  const Image day = Shot(c);
  R().Environment().sky = MakeNightSkyMaterial();
  const Image night = Shot(c);
  EXPECT_GT(MeanLuma(day), 0.4f);
  EXPECT_LT(MeanLuma(night), 0.15f);
  const Vec4 up = Px(day, 32, 2);
  EXPECT_GT(up.z, up.x);  // blue overhead
}

TEST_F(Lighting, TheSkyStaysBehindObjects) {
  auto box = MakeMesh(MakeCube());
  auto mat = Unlit({1, 0, 0, 1});
  R().Environment().sky = MakeDaySkyMaterial();
  R().Submit(*box, *mat, At({0, 0, 900}, Vec3(200)));  // far, near the far plane
  Camera c = Front();
  c.clear = ClearMode::Sky;
  c.farClip = 1000;
  EXPECT_TRUE(Near(Px(Shot(c, 16, 16), 8, 8), {1, 0, 0, 1}));
}

}  // namespace
}  // namespace ks::test
