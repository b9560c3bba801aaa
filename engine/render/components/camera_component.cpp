/*
 * Turns the scene camera's fields and its object's transform into the plain Camera the renderer
 * works with, and projects world points through that same description. Enabling enlists the
 * component with the RenderSystem, if the engine has one; disabling or destroying withdraws it
 * from that same system.
 */
#include "engine/render/components/camera_component.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/components/render_system.h"

namespace ks {

Camera CameraComponent::Describe(std::string* problem) const {
  Camera c;
  c.position = object().position();
  c.rotation = object().rotation();
  c.orthographic = orthographic;
  c.fieldOfView = fieldOfView;
  c.orthographicSize = orthographicSize;
  c.nearClip = nearClipPlane;
  c.farClip = farClipPlane;
  c.viewport = {rect.x, rect.y, rect.z, rect.w};
  c.depth = depth;
  switch (clearFlags) {
    case CameraClearFlags::Skybox: c.clear = ClearMode::Sky; break;
    case CameraClearFlags::SolidColor: c.clear = ClearMode::SolidColor; break;
    case CameraClearFlags::Depth: c.clear = ClearMode::DepthOnly; break;
    case CameraClearFlags::Nothing: c.clear = ClearMode::Nothing; break;
  }
  c.clearColor = backgroundColor;
  c.active = isActiveAndEnabled();
  c.fog = fog;
  // The default -1 converts to 0xFFFFFFFF, so all 32 layer bits are set.
  c.cullingMask = std::uint32_t(cullingMask);
  return SanitizeCamera(c, problem);
}

Vec3 CameraComponent::WorldToViewportPoint(const Vec3& world, float aspect) const {
  return ks::WorldToViewport(Describe(), aspect, world);
}

// rect picks the part of the screen this view covers. With rect {0.5, 0, 0.5, 1} on 1920 by 1080,
// size is 960 by 1080, and a viewport x of 0.5 gives 960 + 480 = 1440.
Vec3 CameraComponent::WorldToScreenPoint(const Vec3& world, Vec2 screen) const {
  const Vec2 size(screen.x * rect.z, screen.y * rect.w);
  // Without a height there is no ratio to divide out, so 1 stands in.
  const float aspect = size.y > 0 ? size.x / size.y : 1.0f;
  const Vec3 v = WorldToViewportPoint(world, aspect);
  return {screen.x * rect.x + v.x * size.x, screen.y * rect.y + v.y * size.y, v.z};
}

CameraComponent* CameraComponent::Main(const Engine& engine) {
  // Tagged objects without an active camera are passed over, so a later one can still supply the
  // view.
  for (Object* o : engine.FindGameObjectsWithTag("MainCamera"))
    for (CameraComponent* c : o->GetComponents<CameraComponent>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void CameraComponent::OnEnable() {
  if (RenderSystem* rs = engine().module<RenderSystem>()) {
    rs->Enlist(this, true);
    enlisted_ = rs;
  }
}

void CameraComponent::OnDisable() {
  if (enlisted_) enlisted_->Enlist(this, false);
  // Cleared so that a second call, such as the destructor's after a disable, does nothing.
  enlisted_ = nullptr;
}

CameraComponent::~CameraComponent() { OnDisable(); }

void CameraComponent::Reflect(ClassBuilder<CameraComponent>& c) {
  c.Field("fieldOfView", &CameraComponent::fieldOfView)
      .Field("nearClipPlane", &CameraComponent::nearClipPlane)
      .Field("farClipPlane", &CameraComponent::farClipPlane)
      .Field("depth", &CameraComponent::depth)
      .Field("rect", &CameraComponent::rect)
      .Field("clearFlags", &CameraComponent::clearFlags)
      .Field("backgroundColor", &CameraComponent::backgroundColor)
      .Field("orthographic", &CameraComponent::orthographic)
      .Field("orthographicSize", &CameraComponent::orthographicSize)
      .Field("cullingMask", &CameraComponent::cullingMask)
      .Field("fog", &CameraComponent::fog)
      .Field("targetTexture", &CameraComponent::targetTexture);
}
KS_DEFINE_COMPONENT_AS(CameraComponent, "Camera", nullptr)

}  // namespace ks
