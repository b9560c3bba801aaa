/*
 * Turns a light's fields and its object's position and forward axis into the plain Light the
 * renderer works with. The component enlists with the RenderSystem when enabled and withdraws when
 * disabled or destroyed.
 */
#include "engine/render/components/light_component.h"

#include "engine/core/engine.h"
#include "engine/render/components/render_system.h"

namespace ks {

Light LightComponent::Describe() const {
  Light l;
  switch (lightType) {
    case LightKind::Directional: l.type = LightType::Directional; break;
    case LightKind::Point: l.type = LightType::Point; break;
    case LightKind::Spot: l.type = LightType::Spot; break;
  }
  l.position = object().position();
  l.direction = object().forward();
  l.color = color;
  // Copied whatever the type, so a directional light carries a range and spotAngle too.
  l.intensity = intensity;
  l.range = range;
  l.spotAngle = spotAngle;
  return l;
}

void LightComponent::OnEnable() {
  if (RenderSystem* rs = engine().module<RenderSystem>()) {
    rs->Enlist(this, true);
    // Remembered so that OnDisable withdraws from the system that was joined, without asking the
    // engine again.
    enlisted_ = rs;
  }
}

void LightComponent::OnDisable() {
  if (enlisted_) enlisted_->Enlist(this, false);
  enlisted_ = nullptr;
}

LightComponent::~LightComponent() { OnDisable(); }

void LightComponent::Reflect(ClassBuilder<LightComponent>& c) {
  c.Field("lightType", &LightComponent::lightType)
      .Field("color", &LightComponent::color)
      .Field("intensity", &LightComponent::intensity)
      .Field("range", &LightComponent::range)
      .Field("spotAngle", &LightComponent::spotAngle);
}
KS_DEFINE_COMPONENT_AS(LightComponent, "Light", nullptr)

}  // namespace ks
