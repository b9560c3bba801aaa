#include "engine/render/camera.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

// The engine's axes are left-handed: a camera looks along +z with +x on its right. The picture
// must not come out mirrored.
TEST(Camera, RightIsRightAndUpIsUp) {
  for (bool ortho : {false, true}) {
    Camera c;
    c.orthographic = ortho;
    const Vec3 right = WorldToViewport(c, 1.5f, {2, 0, 10});
    const Vec3 up = WorldToViewport(c, 1.5f, {0, 2, 10});
    const Vec3 ahead = WorldToViewport(c, 1.5f, {0, 0, 10});
    EXPECT_GT(right.x, 0.5f);
    EXPECT_NEAR(right.y, 0.5f, 1e-5f);
    EXPECT_GT(up.y, 0.5f);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
  }
}

TEST(Camera, YawAndPositionMoveTheView) {
  Camera c;
  c.position = {100, 0, 0};
  c.rotation = EulerToQuat({0, 90, 0});  // now looking along +x
  const Vec3 p = WorldToViewport(c, 1, {110, 0, 0});
  EXPECT_NEAR(p.x, 0.5f, 1e-5f);
  EXPECT_NEAR(p.z, 10, 1e-4f);
  // +z is now on the camera's left.
  EXPECT_LT(WorldToViewport(c, 1, {110, 0, 5}).x, 0.5f);
}

TEST(Camera, ProjectionMapsNearAndFarToTheClipRange) {
  Camera c;
  c.nearClip = 0.5f;
  c.farClip = 200;
  const Mat4 p = ProjectionMatrix(c, 1);
  auto depth = [&](float z) {
    const Vec4 clip = p * Vec4(0, 0, z, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(depth(0.5f), -1, 1e-5f);
  EXPECT_NEAR(depth(200), 1, 1e-4f);
}

TEST(Camera, FrustumKeepsWhatIsInViewOnly) {
  Camera c;
  c.farClip = 100;
  const Frustum f = FrustumFromMatrix(ProjectionMatrix(c, 1) * ViewMatrix(c));
  EXPECT_TRUE(f.IntersectsSphere({0, 0, 50}, 1));
  EXPECT_FALSE(f.IntersectsSphere({0, 0, -5}, 1));   // behind
  EXPECT_FALSE(f.IntersectsSphere({0, 0, 150}, 1));  // past the far plane
  EXPECT_FALSE(f.IntersectsSphere({80, 0, 10}, 1));  // off to the side
  EXPECT_TRUE(f.IntersectsSphere({0, 0, -5}, 6));    // big enough to reach into view
}

TEST(Camera, SanitizeFixesWhatWouldBreakTheMatrices) {
  Camera c;
  c.fieldOfView = 0;
  c.nearClip = -1;
  c.farClip = std::numeric_limits<float>::infinity();
  c.rotation = Quat(0, 0, 0, 0);
  c.viewport.width = 0;
  std::string problem;
  const Camera s = SanitizeCamera(c, &problem);
  EXPECT_EQ(s.fieldOfView, 60);
  EXPECT_GT(s.nearClip, 0);
  EXPECT_GT(s.farClip, s.nearClip);
  EXPECT_EQ(s.viewport.width, 1);
  for (const char* field : {"fieldOfView", "nearClip", "farClip", "rotation", "viewport"})
    EXPECT_NE(problem.find(field), std::string::npos) << problem;
  std::string none;
  SanitizeCamera(Camera{}, &none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace ks
