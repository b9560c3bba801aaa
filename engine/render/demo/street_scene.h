// A small city street for looking at the renderer: road, sidewalks, buildings with windows,
// street lamps, trees, a bus with headlights and exhaust, chimney smoke, a route line, day and
// night lighting and a minimap camera. Procedural: every texture and mesh is made here.
#pragma once
#include "engine/render/renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace ks::demo {

class StreetScene {
public:
  bool Build(Renderer& renderer, std::string& error);
  void SetNight(bool night);
  void Update(float dt);
  // Submits everything visible this frame to the renderer.
  void Submit(Renderer& renderer);

  Camera mainCamera;
  Camera mapCamera;  // top-down, into `minimap`
  std::shared_ptr<RenderTarget> minimap;

private:
  struct Item {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Mat4 model;
    std::uint32_t layers = kDefaultLayer;
  };
  std::shared_ptr<Material> NewMaterial(const std::string& name, const Color& color);
  void Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, const Mat4& model,
           std::uint32_t layers = kDefaultLayer);

  bool night_ = false;
  float time_ = 0;
  EnvironmentSettings day_, nightEnvironment_;
  MaterialLibrary materials_;
  std::vector<Item> items_;
  std::vector<std::shared_ptr<Material>> windowMaterials_;  // emissive at night only
  std::vector<std::shared_ptr<Material>> lampMaterials_;
  std::vector<Item> nightOnly_;  // light pools under the lamps
  std::vector<Light> lampLights_;
  Light sun_;
  Light headlights_[2];
  LineStrip route_;
  std::shared_ptr<Material> routeMaterial_;
  ParticleEmitter exhaust_{}, chimney_{};
  std::shared_ptr<Material> exhaustMaterial_, chimneyMaterial_;
  Vec3 exhaustPos_{0}, chimneyPos_{0};
};

}  // namespace ks::demo
