/*
 * Runs a CPU particle emitter on behalf of a scene component. The public fields are only inputs:
 * they are copied into a settings struct and a new emitter is built from it, so editing a field
 * changes nothing until the next build. Late updates then step the emitter at the object's pose,
 * and the render system reads the living particles from it. The playing flag is kept here as well
 * as in the emitter, because a rebuild replaces the emitter.
 */
#include "engine/render/components/particle_system.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/components/render_system.h"

namespace ks {

void ParticleSizeKey::Reflect(RecordBuilder<ParticleSizeKey>& r) { r.Field("t", &ParticleSizeKey::t).Field("size", &ParticleSizeKey::size); }
void ParticleColorKey::Reflect(RecordBuilder<ParticleColorKey>& r) {
  r.Field("t", &ParticleColorKey::t).Field("color", &ParticleColorKey::color);
}

ParticleSettings ParticleSystem::Settings() const {
  ParticleSettings s;
  s.rate = emissionRate;
  s.lifetimeMin = lifetimeMin;
  s.lifetimeMax = lifetimeMax;
  s.velocity = startVelocity;
  s.velocityJitter = velocityJitter;
  s.acceleration = acceleration;
  s.drag = drag;
  s.emitRadius = emitRadius;
  s.spinMax = spinMax;
  // Cleared first because the keys below are appended, and would otherwise follow any that a
  // default settings struct holds.
  s.sizeOverLife.clear();
  for (const ParticleSizeKey& k : sizeOverLife) s.sizeOverLife.push_back({k.t, k.size});
  s.colorOverLife.clear();
  for (const ParticleColorKey& k : colorOverLife) s.colorOverLife.push_back({k.t, k.color});
  // An empty curve gets one key at birth, size 1 or opaque white, so the emitter is handed at
  // least one key for both.
  if (s.sizeOverLife.empty()) s.sizeOverLife = {{0, 1}};
  if (s.colorOverLife.empty()) s.colorOverLife = {{0, {1, 1, 1, 1}}};
  s.maxParticles = maxParticles;
  s.seed = std::uint32_t(seed);
  return s;
}

void ParticleSystem::ApplySettings() {
  // The emitter validates the settings and names what it had to bring into range.
  emitter_ = ParticleEmitter(Settings());
  // The new emitter knows nothing of the play state. Handing it over lets a rebuild during play go
  // on emitting, though the living particles are gone.
  emitter_.SetEmitting(playing_);
  built_ = true;
}

void ParticleSystem::Play() {
  if (!built_) ApplySettings();
  playing_ = true;
  emitter_.SetEmitting(true);
}

void ParticleSystem::Stop() {
  playing_ = false;
  emitter_.SetEmitting(false);
}

void ParticleSystem::Clear() { emitter_.Clear(); }

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // Bursts work while stopped too: playing_ is left alone, and LateUpdate keeps stepping until the
  // burst has died out.
  if (!built_) ApplySettings();
  // A burst spawns where the object is now, not where the emitter last was.
  emitter_.Update(0, object().position(), object().rotation());
  emitter_.Burst(count);
}

void ParticleSystem::OnEnable() {
  // Reset before the build, so only playOnAwake can start emission; a system that was playing when
  // disabled does not resume by itself.
  playing_ = false;
  ApplySettings();
  if (playOnAwake) Play();
  // Start at the object, so the first frame does not trail particles from the origin.
  emitter_.Update(0, object().position(), object().rotation());
  RenderComponent::OnEnable();
}

void ParticleSystem::OnDisable() {
  emitter_.Clear();
  RenderComponent::OnDisable();
}

void ParticleSystem::LateUpdate() {
  // A stopped system is stepped while particles live, so they can fade. Once none are left the
  // emitter no longer follows the object, which is why Emit moves it first.
  if (!playing_ && emitter_.Count() == 0) return;
  emitter_.Update(engine().time().deltaTime(), object().position(), object().rotation());
}

// Once a base destructor runs, virtual calls no longer reach this class's Enlist, so leaving
// happens here.
ParticleSystem::~ParticleSystem() { Leave(); }

// `this` has its full type here, which selects the overload for the particle list.
void ParticleSystem::Enlist(RenderSystem& system, bool on) { system.Enlist(this, on); }

void ParticleSystem::Reflect(ClassBuilder<ParticleSystem>& c) {
  c.Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("lifetimeMin", &ParticleSystem::lifetimeMin)
      .Field("lifetimeMax", &ParticleSystem::lifetimeMax)
      .Field("startVelocity", &ParticleSystem::startVelocity)
      .Field("velocityJitter", &ParticleSystem::velocityJitter)
      .Field("acceleration", &ParticleSystem::acceleration)
      .Field("drag", &ParticleSystem::drag)
      .Field("emitRadius", &ParticleSystem::emitRadius)
      .Field("spinMax", &ParticleSystem::spinMax)
      .Field("sizeOverLife", &ParticleSystem::sizeOverLife)
      .Field("colorOverLife", &ParticleSystem::colorOverLife)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("seed", &ParticleSystem::seed)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit)
      .Op("ApplySettings", &ParticleSystem::ApplySettings);
}
KS_DEFINE_COMPONENT(ParticleSystem)

}  // namespace ks
