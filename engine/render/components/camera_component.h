// CameraComponent (registered as "Camera"): a view of the world from its object, along the
// object's forward axis. It is active while the component is enabled on an active object;
// the game switches views by activating and deactivating camera objects. Renders into the
// screen, or into `targetTexture` (a RenderTexture asset that materials can show).
// Depends on ks_core and the render assets; no GL.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/render/components/render_assets.h"

namespace ks {

class RenderSystem;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <> struct EnumNames<CameraClearFlags> {
  static std::vector<std::string> Get() { return {"Skybox", "SolidColor", "Depth", "Nothing"}; }
};

class CameraComponent : public Component {
  KS_COMPONENT(CameraComponent, Component)

public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // cameras draw in increasing depth
  Vec4 rect{0, 0, 1, 1};  // viewport x, y, width, height as fractions, origin bottom-left
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  bool orthographic = false;
  float orthographicSize = 5;
  int cullingMask = -1;  // bit n draws renderers on layer n; -1 every layer
  bool fog = true;       // scene fog applies to this view
  std::shared_ptr<RenderTextureAsset> targetTexture;  // null: the screen

  // The renderer's description of this view now (position and rotation from the object).
  // Out-of-range values are brought into range; `problem` names them.
  Camera Describe(std::string* problem = nullptr) const;
  // Normalised viewport position (0..1, origin bottom-left) and the distance along the view.
  Vec3 WorldToViewportPoint(const Vec3& world, float aspect) const;
  // Screen pixels (origin bottom-left) on a screen of `screen` pixels.
  Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screen) const;

  // The first active camera on an object tagged "MainCamera", or null.
  static CameraComponent* Main(const Engine& engine);

  void OnEnable() override;
  void OnDisable() override;
  ~CameraComponent() override;

private:
  friend class RenderSystem;
  RenderSystem* enlisted_ = nullptr;
  mutable bool warned_ = false;
};

}  // namespace ks
