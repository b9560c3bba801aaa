// LineRenderer: a polyline drawn as a flat strip of constant width (the route line). Its
// points are world positions, or positions in the object's frame when useWorldSpace is off.
// The texture runs along the line, stretched once or tiled every `tileLength` metres; the
// material's texture offset scrolls it (RenderComponent::material()->SetTextureOffset).
// The strip turns toward the camera (alignment View) or lies across `normal` (Normal: flat on
// the road with normal = up).
// Depends on ks_core and the renderer's CPU line type; no GL.
#pragma once
#include <vector>

#include "engine/render/components/mesh_renderer.h"
#include "engine/render/line_strip.h"

namespace ks {

template <> struct EnumNames<LineTextureMode> {
  static std::vector<std::string> Get() { return {"Stretch", "Tile"}; }
};
template <> struct EnumNames<LineAlignment> {
  static std::vector<std::string> Get() { return {"View", "Normal"}; }
};

class LineRenderer : public RenderComponent {
  KS_COMPONENT(LineRenderer, RenderComponent)

public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  float width = 1;
  Color color{1, 1, 1, 1};
  LineTextureMode textureMode = LineTextureMode::Stretch;
  float tileLength = 1;
  LineAlignment alignment = LineAlignment::View;
  Vec3 normal{0, 1, 0};

  int positionCount() const { return int(positions.size()); }
  // Grows with copies of the last point (or the origin), or cuts from the end.
  void SetPositionCount(int count);
  // Out-of-range indices are ignored with a log line.
  void SetPosition(int index, const Vec3& p);
  void SetPositions(const std::vector<Vec3>& ps) { positions = ps; }

  // The strip to draw now, in world space (kept between frames, so no allocation).
  const LineStrip& Strip();

  ~LineRenderer() override;

protected:
  void Enlist(RenderSystem& system, bool on) override;

private:
  LineStrip strip_;
};

}  // namespace ks
