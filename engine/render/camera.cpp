/*
 * Turns a camera description into the matrices and planes that drawing and culling use.
 * SanitizeCamera repairs a copy, since ProjectionMatrix divides by the clip span and the view size
 * without checking them. ViewMatrix and ProjectionMatrix combine as projection * view:
 * WorldToViewport takes a point through both, and FrustumFromMatrix reads the six clip planes back
 * out of such a product. Nothing here keeps state between calls.
 */
#include "engine/render/camera.h"

#include "engine/core/log.h"

#include <cmath>
#include <string>

namespace ks {

Camera SanitizeCamera(const Camera& in, std::string* problem) {
  Camera c = in;
  std::string what;
  // The tests are written as "not in the good range" because NaN fails comparisons, so it lands in
  // the bad case and is replaced.
  auto fix = [&](bool bad, const char* name, auto& field, auto value) {
    if (!bad) return;
    what += Cat(what.empty() ? "" : ", ", name, " ", field, " -> ", value);
    field = value;
  };
  fix(!(c.fieldOfView >= 1 && c.fieldOfView <= 179), "fieldOfView", c.fieldOfView, 60.0f);
  fix(!(c.orthographicSize > 0) || !std::isfinite(c.orthographicSize), "orthographicSize", c.orthographicSize, 5.0f);
  fix(!(c.nearClip > 0) || !std::isfinite(c.nearClip), "nearClip", c.nearClip, 0.3f);
  // Needs nearClip already repaired: near 0.3 with far 0.2 gives far 300, which keeps f - n above
  // zero in ProjectionMatrix.
  fix(!(c.farClip > c.nearClip * 1.001f) || !std::isfinite(c.farClip), "farClip", c.farClip, c.nearClip * 1000.0f);
  const float qlen = glm::length(glm::vec4(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w));
  if (!(qlen > 1e-6f) || !std::isfinite(qlen)) {
    what += Cat(what.empty() ? "" : ", ", "rotation -> identity");
    c.rotation = Quat(1, 0, 0, 0);
  } else {
    c.rotation = c.rotation / qlen;
  }
  ViewportRect& v = c.viewport;
  const bool badRect = !(v.width > 0 && v.height > 0) || !std::isfinite(v.x + v.y + v.width + v.height);
  if (badRect) {
    what += Cat(what.empty() ? "" : ", ", "viewport -> full");
    v = ViewportRect{};
  }
  if (problem) *problem = what;
  return c;
}

Mat4 ViewMatrix(const Camera& camera) {
  const glm::mat3 r = glm::mat3_cast(camera.rotation);
  // The inverse of a rotation is its transpose.
  const glm::mat3 rt = glm::transpose(r);
  Mat4 view(rt);
  view[3] = Vec4(-(rt * camera.position), 1);
  return view;
}

Mat4 ProjectionMatrix(const Camera& camera, float aspect) {
  const float n = camera.nearClip, f = camera.farClip;
  Mat4 p(0.0f);
  if (camera.orthographic) {
    const float h = camera.orthographicSize, w = h * aspect;
    p[0][0] = 1 / w;
    p[1][1] = 1 / h;
    p[2][2] = 2 / (f - n);
    p[3][2] = -(f + n) / (f - n);
    p[3][3] = 1;
  } else {
    const float t = 1 / std::tan(camera.fieldOfView * kDeg2Rad * 0.5f);
    p[0][0] = t / aspect;
    p[1][1] = t;
    // z = n gives clip z = -n and w = n, so -1; z = f gives f / f = 1.
    p[2][2] = (f + n) / (f - n);
    p[2][3] = 1;  // w = distance along +z
    p[3][2] = -2 * f * n / (f - n);
  }
  return p;
}

Vec3 WorldToViewport(const Camera& camera, float aspect, const Vec3& world) {
  const Vec4 view = ViewMatrix(camera) * Vec4(world, 1);
  const Vec4 clip = ProjectionMatrix(camera, aspect) * view;
  // Keeps the division finite for a point level with the camera. In perspective, points behind
  // come back mirrored; their negative z tells them apart.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Frustum FrustumFromMatrix(const Mat4& m) {
  // Rows of the matrix (GLM stores columns).
  const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f;
  f.planes[0] = r3 + r0;
  f.planes[1] = r3 - r0;
  f.planes[2] = r3 + r1;
  f.planes[3] = r3 - r1;
  f.planes[4] = r3 + r2;
  f.planes[5] = r3 - r2;
  for (Vec4& p : f.planes) {
    const float len = glm::length(Vec3(p));
    // Unit normals make dot + w a true distance, which IntersectsSphere compares with the radius.
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::IntersectsSphere(const Vec3& c, float radius) const {
  for (const Vec4& p : planes) {
    if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
  }
  return true;
}

}  // namespace ks
