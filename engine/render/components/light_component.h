// LightComponent (registered as "Light"): a light at its object. A directional light (the
// sun) shines along the object's forward axis from infinitely far; a spot light shines
// along it in a cone of `spotAngle` degrees; a point light shines every way. Spot and point
// lights reach `range` metres. It lights the scene while enabled on an active object; the
// game switches day and night by activating the sun and the street lights.
// Depends on ks_core; no GL.
#pragma once
#include "engine/core/component.h"
#include "engine/render/environment.h"

namespace ks {

template <class T> class RenderList;
class RenderSystem;

enum class LightKind { Directional, Point, Spot };
template <> struct EnumNames<LightKind> {
  static std::vector<std::string> Get() { return {"Directional", "Point", "Spot"}; }
};

class LightComponent : public Component {
  KS_COMPONENT(LightComponent, Component)

public:
  LightKind lightType = LightKind::Point;  // "lightType": "type" names the class in scene entries
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;  // full cone, degrees

  // The renderer's description of this light now.
  Light Describe() const;

  void OnEnable() override;
  void OnDisable() override;
  ~LightComponent() override;

private:
  template <class T> friend class RenderList;
  friend class RenderSystem;
  RenderSystem* enlisted_ = nullptr;
  int renderSlot_ = -1;
};

}  // namespace ks
