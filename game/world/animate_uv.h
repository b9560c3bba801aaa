// AnimateUV: scrolls a texture across a rendered surface (moving signs, water, belts). After
// every frame's updates the offset grows by uvAnimationRate × frame time, and while the
// object's renderer is enabled it becomes the texture offset of that renderer's own material.
// The offset keeps growing while the renderer is off, so it shows the value reached when it
// comes back on. Renderers have one material with one texture offset: material 0's main
// texture ("_MainTex"); other indices and texture names are refused once at start.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace ks {

class AnimateUV : public Component {
  KS_COMPONENT(AnimateUV, Component)

public:
  int materialIndex = 0;
  Vec2 uvAnimationRate{1, 0};  // texture units per second
  std::string textureName = "_MainTex";
  Vec2 uvOffset{0, 0};

  void Start() override;
  void LateUpdate() override;

private:
  bool scrolls_ = true;  // the material and texture named exist
};

}  // namespace ks
