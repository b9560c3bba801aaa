/*
 * Keeps a list of points and builds from it, on each call to Strip, the world-space strip to draw.
 * Joining and leaving the RenderSystem run through RenderComponent, which calls back into Enlist
 * here.
 */
#include "engine/render/components/line_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/components/render_system.h"

namespace ks {

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    Log::Warning(object().Path(), ": LineRenderer.SetPositionCount(", count, ") is negative; taken as 0");
    count = 0;
  }
  // An empty list has no back() to copy, hence the origin. Points {A, B} with a count of 4 become
  // A, B, B, B; with a count of 1, only A stays.
  const Vec3 fill = positions.empty() ? Vec3(0) : positions.back();
  positions.resize(std::size_t(count), fill);
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
  // An index equal to the size is refused too: setting a point never lengthens the line.
  if (index < 0 || index >= int(positions.size())) {
    Log::Warning(object().Path(), ": LineRenderer.SetPosition(", index, ") is outside its ", positions.size(), " points; ignored");
    return;
  }
  positions[std::size_t(index)] = p;
}

const LineStrip& LineRenderer::Strip() {
  // Shrinking keeps the capacity, so a line reuses its memory until it outgrows it. The next call
  // overwrites what the returned reference shows.
  strip_.points.resize(positions.size());
  if (useWorldSpace) {
    std::copy(positions.begin(), positions.end(), strip_.points.begin());
  } else {
    const Mat4& m = object().localToWorld();
    // The w of 1 makes the matrix's translation apply to the point.
    for (std::size_t i = 0; i < positions.size(); ++i) strip_.points[i] = Vec3(m * Vec4(positions[i], 1));
  }
  strip_.width = width;
  strip_.color = color;
  strip_.textureMode = textureMode;
  strip_.tileLength = tileLength;
  strip_.alignment = alignment;
  strip_.normal = useWorldSpace ? normal : object().TransformDirection(normal);
  return strip_;
}

LineRenderer::~LineRenderer() { Leave(); }

void LineRenderer::Enlist(RenderSystem& system, bool on) { system.Enlist(this, on); }

void LineRenderer::Reflect(ClassBuilder<LineRenderer>& c) {
  c.Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("width", &LineRenderer::width)
      .Field("color", &LineRenderer::color)
      .Field("textureMode", &LineRenderer::textureMode)
      .Field("tileLength", &LineRenderer::tileLength)
      .Field("alignment", &LineRenderer::alignment)
      .Field("normal", &LineRenderer::normal)
      .Op("SetPositionCount", &LineRenderer::SetPositionCount);
}
KS_DEFINE_COMPONENT(LineRenderer)

}  // namespace ks
