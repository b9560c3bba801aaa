// The sky's fixed geometry: a dome of unit directions and a star field.
#include "engine/render/renderer_internal.h"

#include <cmath>

namespace ks::detail {

void BuildSkyGeometry(RendererState& d) {
  // Dome: 64 segments around, 12 rings above and 12 below the horizon. Ring k sits at
  // 90 deg * (k / 12)^1.6, so the first rings are 1.7 and 5.1 degrees up, where the gradient
  // and the horizon haze change fastest.
  constexpr int kSegments = 32, kRings = 8;
  constexpr float kPi = 3.14159265f;
  std::vector<Vec3> verts;
  std::vector<std::uint16_t> idx;
  for (int r = -kRings; r <= kRings; ++r) {
    const float t = float(std::abs(r)) / float(kRings);
    const float elevation = (r < 0 ? -1.0f : 1.0f) * 0.5f * kPi * std::pow(t, 1.8f);
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2 * kPi * float(s) / float(kSegments);
      verts.push_back({std::cos(elevation) * std::cos(a), std::sin(elevation), std::cos(elevation) * std::sin(a)});
    }
  }
  const int stride = kSegments + 1;
  for (int r = 0; r < 2 * kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const auto a = std::uint16_t(r * stride + s), b = std::uint16_t(a + 1), c = std::uint16_t(a + stride),
                 e = std::uint16_t(c + 1);
      idx.insert(idx.end(), {a, b, e, a, e, c});
    }
  }
  glGenVertexArrays(1, &d.domeVao);
  glGenBuffers(1, &d.domeVbo);
  glGenBuffers(1, &d.domeIbo);
  glBindVertexArray(d.domeVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.domeVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vec3)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.domeIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint16_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  d.domeIndexCount = GLsizei(idx.size());

  // Stars: spread evenly over the upper half of the sky (uniform in height is uniform in
  // area), mostly faint, the same sky every run.
  constexpr int kStars = 2400;
  std::vector<Vec4> stars;
  stars.reserve(kStars);
  std::uint32_t rng = 0x2545f491u;
  auto rand01 = [&] {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return float(rng >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kStars; ++i) {
    const float y = 0.01f + 0.99f * rand01(), a = 2 * kPi * rand01(), ring = std::sqrt(1 - y * y);
    const float bright = 0.3f + 0.7f * std::pow(rand01(), 3.0f);
    stars.push_back({ring * std::cos(a), y, ring * std::sin(a), bright});
  }
  glGenVertexArrays(1, &d.starVao);
  glGenBuffers(1, &d.starVbo);
  glBindVertexArray(d.starVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.starVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stars.size() * sizeof(Vec4)), stars.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vec4), nullptr);
  d.starCount = GLsizei(stars.size());
  glBindVertexArray(0);
}

}  // namespace ks::detail
