/*
 * Each frame derives a target pitch and volume from the controller's revs and throttle, eases the
 * published values towards them and copies those to the audio source, starting it if it has a clip
 * and is not playing. Easing continues while no source is found. Enabling resets the eased values,
 * and disabling stops the source.
 */
#include "engine/vehicle/vehicle_engine_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/vehicle/vehicle_controller.h"

namespace ks {

void VehicleEngineAudio::Reflect(ClassBuilder<VehicleEngineAudio>& c) {
  c.Field("controller", &VehicleEngineAudio::controller)
      .Field("source", &VehicleEngineAudio::source)
      .Field("idlePitch", &VehicleEngineAudio::idlePitch)
      .Field("maxPitch", &VehicleEngineAudio::maxPitch)
      .Field("idleVolume", &VehicleEngineAudio::idleVolume)
      .Field("maxVolume", &VehicleEngineAudio::maxVolume)
      .Field("response", &VehicleEngineAudio::response)
      .Field("pitch", &VehicleEngineAudio::pitch)
      .Field("volume", &VehicleEngineAudio::volume);
}
KS_DEFINE_COMPONENT(VehicleEngineAudio)

AudioSource* VehicleEngineAudio::Source() {
  if (AudioSource* s = source.get()) return s;
  // Without one, look again now and then rather than walk the bus's tree every frame.
  const uint64_t frame = engine().time().frameCount();
  if (frame < nextSearch_) return nullptr;
  nextSearch_ = frame + kSearchFrames;
  AudioSource* s = object().GetComponentInChildren<AudioSource>(true);
  source.reset(s);
  return s;
}

VehicleController* VehicleEngineAudio::Controller() { return SetOrOwn(*this, controller, found_); }

void VehicleEngineAudio::OnEnable() {
  // Lets the first Update search at once instead of waiting out an earlier interval.
  nextSearch_ = 0;
  // Starts from idle rather than gliding up from silence.
  pitch = idlePitch;
  volume = 0;
}

void VehicleEngineAudio::OnDisable() {
  // Reads the reference directly, since Source() could start a tree search just to stop a sound.
  if (AudioSource* s = source.get()) s->Stop();
  pitch = 0;
  volume = 0;
}

void VehicleEngineAudio::Update() {
  const bool ok = std::isfinite(idlePitch) && idlePitch > 0 && std::isfinite(maxPitch) && maxPitch > 0 &&
                  std::isfinite(idleVolume) && std::isfinite(maxVolume) && std::isfinite(response) && response >= 0;
  if (!ok) {
    if (!warned_)
      Log::Error("VehicleEngineAudio on ", object().Path(),
                 ": pitches must be above 0, volumes and response finite; it stays silent (logged once)");
    warned_ = true;
    return;
  }
  VehicleController* vc = Controller();
  // These targets stand when the controller is absent, disabled or has its engine off: the pitch
  // glides to idle and the volume to 0 while the source keeps looping.
  float targetPitch = idlePitch, targetVolume = 0;
  if (vc && vc->isActiveAndEnabled() && vc->engineRunning) {
    const float revs = Clamp01(vc->engineSpeed);
    targetPitch = idlePitch + (maxPitch - idlePitch) * revs;
    // Loud under load, a little louder with revs alone (engine braking downhill).
    targetVolume = idleVolume + (maxVolume - idleVolume) * Clamp01(0.65f * vc->throttle + 0.35f * revs);
  }
  const float dt = engine().time().deltaTime();
  // The exponential makes the easing independent of frame rate: a step as long as response covers
  // about 63% of the gap. A response of 0 jumps straight to the target, avoiding the division.
  const float k = response > 0 ? 1 - std::exp(-dt / response) : 1;
  pitch += (targetPitch - pitch) * k;
  volume += (Clamp01(targetVolume) - volume) * k;

  AudioSource* s = Source();
  if (!s) return;
  s->loop = true;
  s->pitch = pitch;
  s->volume = volume;
  if (s->isActiveAndEnabled() && s->clip && !s->isPlaying()) s->Play();
}

}  // namespace ks
