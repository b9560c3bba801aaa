/*
 * Turns HUD events and keys into lighting, steering and camera speed. Pedal and wheel events only
 * store state; Update merges it with the keys, eases the wheel angle and speed towards their
 * targets, and writes them to the wheel, the camera rig and the status text. Night and fog changes
 * go straight to the engine's render settings instead. Start pushes the fields out once, so the
 * scene agrees with them before the first Update.
 */
#include "engine/render/playground/playground_director.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/text/arabic_shaper.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"

namespace ks {
namespace {

constexpr Color kDayFog{142 / 255.0f, 169 / 255.0f, 178 / 255.0f, 1};
constexpr Color kNightFog{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
constexpr Color kDayAmbient{0.50f, 0.53f, 0.58f, 1};
constexpr Color kNightAmbient{0.34f, 0.38f, 0.52f, 1};
constexpr float kWheelLimit = 180;  // degrees either way
constexpr float kWheelRate = 360;   // degrees a second, keys and springing back

// Degrees from a to b around the shortest way.
float AngleBetween(Vec2 a, Vec2 b) {
  const float d = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
  // The raw difference jumps by a full turn where atan2 wraps; remainder folds it into half a turn
  // either way. From 170 to -170 degrees, -340 becomes 20.
  return std::remainder(d, 6.2831853f) * kRad2Deg;
}

float Toward(float v, float target, float step) {
  if (v < target) return std::min(target, v + step);
  return std::max(target, v - step);
}

}  // namespace

void PlaygroundDirector::Awake() {
  for (const Ref<Object>& r : arabicTexts)
    if (Object* o = r.get())
      if (UIText* t = o->GetComponent<UIText>()) t->text = ArabicShaper::Shape(t->text);
}

void PlaygroundDirector::Start() {
  // Set without notifying, so the toggles only show the fields' state; ApplyLighting below then
  // applies it once.
  if (Toggle* t = nightToggle.get()) t->SetIsOnWithoutNotify(night);
  if (Toggle* t = fogToggle.get()) t->SetIsOnWithoutNotify(fog);
  speed_ = cruiseSpeed;
  ApplyLighting();
}

void PlaygroundDirector::ApplyLighting() {
  RenderSettings& r = engine().settings().render;
  r.ambientIntensity = night ? 0.5f : 1.0f;
  r.ambientLight = night ? kNightAmbient : kDayAmbient;
  r.skybox = night ? "NightSky" : "DaySky";
  r.fogColor = night ? kNightFog : kDayFog;
  r.fog = fog;
  r.fogDensity = fogDensity;
  if (Object* s = sun.get()) s->SetActive(!night);
  if (Object* l = streetLights.get()) l->SetActive(night);
  for (const auto& m : nightMaterials)
    if (m) m->material.emissive = night ? nightEmission : Color{0, 0, 0, 1};
}

void PlaygroundDirector::SetNight(bool on) {
  night = on;
  ApplyLighting();
}

void PlaygroundDirector::SetFog(bool on) {
  fog = on;
  engine().settings().render.fog = on;
}

void PlaygroundDirector::SetFogDensity(float density) {
  // NaN would pass the density < 0 test, so isfinite is needed too. A rejected value leaves the
  // old density in force.
  if (!std::isfinite(density) || density < 0) {
    Log::Warning("PlaygroundDirector.SetFogDensity(", density, "): a density is a number of 0 or more");
    return;
  }
  fogDensity = density;
  engine().settings().render.fogDensity = density;
}

void PlaygroundDirector::SteerDrag(PointerEventData e) {
  Object* w = wheel.get();
  if (!w) return;
  const UIRect* rect = w->GetComponent<UIRect>();
  const std::optional<UiFrame> f = rect ? rect->Frame() : std::nullopt;
  if (!f) return;
  const Vec2 c = f->ScreenCenter();
  // Both points are relative to the hub. A finger going from straight above it to straight right
  // turns by -90 degrees, which adds 90 to wheelAngle_.
  const Vec2 now = e.position - c, before = e.position - e.delta - c;
  // Too near the hub the angle jumps about; hold still there.
  if (glm::length(now) < 8 || glm::length(before) < 8) return;
  // Set only once a drag has passed the hub test, and kept until ReleaseWheel, so a finger resting
  // on the wheel stops it springing back.
  wheelHeld_ = true;
  // Screen y is up, so a clockwise turn (to the right) lowers the angle.
  wheelAngle_ = std::clamp(wheelAngle_ - AngleBetween(before, now), -kWheelLimit, kWheelLimit);
}

void PlaygroundDirector::Update() {
  const float dt = engine().time().deltaTime();
  const Input* in = engine().module<Input>();
  bool accel = accelerator_, brake = brake_;
  float steer = 0;
  if (in) {
    if (in->GetKeyDown("N")) {
      // With a toggle present this branch leaves night alone: the change has to come back through
      // the toggle's event calling SetNight. F works the same way with SetFog.
      if (Toggle* t = nightToggle.get()) t->SetIsOn(!night);
      else SetNight(!night);
    }
    if (in->GetKeyDown("F")) {
      if (Toggle* t = fogToggle.get()) t->SetIsOn(!fog);
      else SetFog(!fog);
    }
    accel = accel || in->GetKey("Up") || in->GetKey("W");
    brake = brake || in->GetKey("Down") || in->GetKey("S");
    steer = in->GetAxisRaw("Horizontal");
  }
  // With no key down steer is 0, so this same line is the spring back to centre. Full lock takes
  // 180 / 360 = 0.5 s.
  if (!wheelHeld_) wheelAngle_ = Toward(wheelAngle_, steer * kWheelLimit, kWheelRate * dt);
  if (Object* w = wheel.get()) w->SetLocalEulerAngles(Vec3(0, 0, -wheelAngle_));

  // The brake wins over the accelerator, and with neither held the speed drifts back to
  // cruiseSpeed from either side. Braking from 14 m/s at 8 m/s per second takes 1.75 s.
  const float target = brake ? 0.0f : accel ? maxSpeed : cruiseSpeed;
  speed_ = Toward(speed_, target, (brake ? 8.0f : 4.0f) * dt);
  if (PathTween* rig = cameraRig.get()) rig->speed = speed_;

  fpsFrames_ += 1;
  fpsTimer_ += engine().time().unscaledDeltaTime();
  // Averages over at least half a second so the figure is readable: 30 frames in 0.5 s give 60.
  // Until the first window closes fps_ is 0 and the text leaves it out.
  if (fpsTimer_ >= 0.5f) {
    fps_ = float(fpsFrames_) / fpsTimer_;
    fpsFrames_ = 0;
    fpsTimer_ = 0;
  }
  if (Object* o = statusText.get())
    if (UIText* t = o->GetComponent<UIText>())
      t->text = fps_ > 0 ? Cat("Speed ", int(std::lround(speed_ * 3.6f)), " km/h    ", int(std::lround(fps_)), " fps")
                         : Cat("Speed ", int(std::lround(speed_ * 3.6f)), " km/h");
}

void PlaygroundDirector::LateUpdate() {
  LineRenderer* line = routeLine.get();
  if (!line) return;
  // fmod keeps the offset between -1 and 1, so it doesn't lose float precision in a long run.
  // Dropping a whole repeat doesn't show: -1.01 becomes -0.01.
  routeOffset_ = std::fmod(routeOffset_ - routeScrollSpeed * engine().time().deltaTime(), 1.0f);
  line->material()->SetTextureOffset({routeOffset_, 0});
}

void PlaygroundDirector::Reflect(ClassBuilder<PlaygroundDirector>& c) {
  c.Field("sun", &PlaygroundDirector::sun)
      .Field("streetLights", &PlaygroundDirector::streetLights)
      .Field("cameraRig", &PlaygroundDirector::cameraRig)
      .Field("wheel", &PlaygroundDirector::wheel)
      .Field("statusText", &PlaygroundDirector::statusText)
      .Field("nightToggle", &PlaygroundDirector::nightToggle)
      .Field("fogToggle", &PlaygroundDirector::fogToggle)
      .Field("routeLine", &PlaygroundDirector::routeLine)
      .Field("nightMaterials", &PlaygroundDirector::nightMaterials)
      .Field("nightEmission", &PlaygroundDirector::nightEmission)
      .Field("arabicTexts", &PlaygroundDirector::arabicTexts)
      .Field("night", &PlaygroundDirector::night)
      .Field("fog", &PlaygroundDirector::fog)
      .Field("fogDensity", &PlaygroundDirector::fogDensity)
      .Field("cruiseSpeed", &PlaygroundDirector::cruiseSpeed)
      .Field("maxSpeed", &PlaygroundDirector::maxSpeed)
      .Field("routeScrollSpeed", &PlaygroundDirector::routeScrollSpeed)
      .Op("SetNight", &PlaygroundDirector::SetNight)
      .Op("SetFog", &PlaygroundDirector::SetFog)
      .Op("SetFogDensity", &PlaygroundDirector::SetFogDensity)
      .Op("SetAccelerator", &PlaygroundDirector::SetAccelerator)
      .Op("SetBrake", &PlaygroundDirector::SetBrake)
      .Op("SteerDrag", &PlaygroundDirector::SteerDrag)
      .Op("ReleaseWheel", &PlaygroundDirector::ReleaseWheel);
}
KS_DEFINE_COMPONENT(PlaygroundDirector)

}  // namespace ks
