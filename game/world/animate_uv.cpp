/*
 * Accumulates a texture offset each LateUpdate and writes it to the renderer's material, provided
 * Start accepted the configured material index and texture name.
 */
#include "game/world/animate_uv.h"

#include "engine/core/log.h"
#include "engine/render/components/mesh_renderer.h"

namespace ks {

void AnimateUV::Start() {
  scrolls_ = materialIndex == 0 && textureName == "_MainTex";
  if (!scrolls_)
    Log::Warning("AnimateUV on ", gameObject()->Path(), ": material ", materialIndex, " texture '", textureName,
                 "' does not exist (a renderer has material 0 with its main texture \"_MainTex\"); nothing scrolls");
}

void AnimateUV::LateUpdate() {
  // Advances before the checks below, so uvOffset moves even when nothing is drawn: rate {1, 0}
  // over a 0.02 s frame adds 0.02 to x.
  uvOffset += uvAnimationRate * engine().time().deltaTime();
  if (!scrolls_) return;
  RenderComponent* r = GetComponent<RenderComponent>();
  // A missing renderer throws, whereas a disabled one just skips the write.
  if (!r) throw MissingObject(Cat(gameObject()->Path(), " has no renderer to scroll"));
  if (r->enabled()) r->material()->SetTextureOffset(uvOffset);
}

void AnimateUV::Reflect(ClassBuilder<AnimateUV>& c) {
  c.Field("materialIndex", &AnimateUV::materialIndex)
      .Field("uvAnimationRate", &AnimateUV::uvAnimationRate)
      .Field("textureName", &AnimateUV::textureName)
      .Field("uvOffset", &AnimateUV::uvOffset);
}
KS_DEFINE_COMPONENT(AnimateUV)

}  // namespace ks
