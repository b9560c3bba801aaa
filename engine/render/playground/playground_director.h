// PlaygroundDirector: turns the playground HUD's controls and the desktop keys into scene
// changes.
// - SetNight(bool): day (sun on, street lights off, "DaySky", ambient 1, light blue-grey
//   fog) or night (sun off, street lights on, "NightSky", ambient 0.5, dark fog); the
//   `nightMaterials` glow at night through their shared material, so every building and lamp
//   that uses one lights up at once.
// - SetFog(bool), SetFogDensity(float): the fog the slider sets.
// - SetAccelerator(bool), SetBrake(bool): the pedals speed up and slow the camera's glide
//   along the street (its PathTween); keys Up/W and Down/S do the same.
// - SteerDrag(PointerEventData), ReleaseWheel(): the wheel follows a finger around its centre
//   and springs back when let go; Left/A and Right/D turn it too.
// - N and F flip the night and fog toggles (so the HUD shows the state).
// - The route line's texture scrolls along it (its own material copy).
// - Texts in `arabicTexts` are shaped for display when the component wakes.
// Depends on the render scene layer, the UI, engine/text and engine/anim.
#pragma once
#include <memory>
#include <vector>

#include "engine/anim/path_tween.h"
#include "engine/core/engine.h"
#include "engine/render/components/line_renderer.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/toggle.h"

namespace ks {

class PlaygroundDirector : public Component {
  KS_COMPONENT(PlaygroundDirector, Component)

public:
  Ref<Object> sun;
  Ref<Object> streetLights;
  Ref<PathTween> cameraRig;
  Ref<Object> wheel;
  Ref<Object> statusText;
  Ref<Toggle> nightToggle;
  Ref<Toggle> fogToggle;
  Ref<LineRenderer> routeLine;
  std::vector<std::shared_ptr<MaterialAsset>> nightMaterials;
  Color nightEmission{1.0f, 0.88f, 0.66f, 1};
  std::vector<Ref<Object>> arabicTexts;
  bool night = false;
  bool fog = true;
  float fogDensity = 0.006f;
  float cruiseSpeed = 3;  // m/s with no pedal held
  float maxSpeed = 14;
  float routeScrollSpeed = 1.2f;  // texture repeats a second

  void SetNight(bool on);
  void SetFog(bool on);
  void SetFogDensity(float density);
  void SetAccelerator(bool down) { accelerator_ = down; }
  void SetBrake(bool down) { brake_ = down; }
  void SteerDrag(PointerEventData e);
  void ReleaseWheel() { wheelHeld_ = false; }
  float wheelAngle() const { return wheelAngle_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

private:
  void ApplyLighting();
  bool accelerator_ = false, brake_ = false;
  bool wheelHeld_ = false;
  float wheelAngle_ = 0;  // degrees, positive to the right
  float speed_ = 0;
  float routeOffset_ = 0;
  float fpsTimer_ = 0, fps_ = 0;
  int fpsFrames_ = 0;
};

}  // namespace ks
