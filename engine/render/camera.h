// Cameras: where the world is seen from and where the picture goes.
// The camera looks along its local +z with +y up and +x to the right of the picture (the
// engine's left-handed axes), so a point to the camera's right is drawn on the right.
// Plain data plus the matrices derived from it; depends on math only.
#pragma once
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ks {

class RenderTarget;

enum class ClearMode { Sky, SolidColor, DepthOnly, Nothing };

// A part of the target, as fractions of its size, origin at the bottom-left.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

struct Camera {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};  // identity looks along +z
  bool orthographic = false;
  float fieldOfView = 60;       // vertical, degrees
  float orthographicSize = 5;   // half the visible height, world units
  float nearClip = 0.3f;
  float farClip = 1000;
  ViewportRect viewport;
  float depth = 0;  // cameras render in increasing depth
  ClearMode clear = ClearMode::Sky;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  bool active = true;
  bool fog = true;  // scene fog applies to this camera (a map camera may turn it off)
  std::uint32_t cullingMask = 0xffffffffu;  // draws only items on these layers
  std::shared_ptr<RenderTarget> target;     // null: the screen
};

// The camera with out-of-range values brought into range; `problem` names what was fixed.
Camera SanitizeCamera(const Camera& camera, std::string* problem = nullptr);

Mat4 ViewMatrix(const Camera& camera);
// GL clip space (depth -1 at the near plane to +1 at the far plane), for a camera space with
// +z forward; aspect is width / height of the viewport.
Mat4 ProjectionMatrix(const Camera& camera, float aspect);

// Normalised viewport position (0..1, origin bottom-left) and distance along the view axis.
Vec3 WorldToViewport(const Camera& camera, float aspect, const Vec3& world);

struct Frustum {
  Vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0
  bool IntersectsSphere(const Vec3& center, float radius) const;
};
Frustum FrustumFromMatrix(const Mat4& viewProjection);

}  // namespace ks
