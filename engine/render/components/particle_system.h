// ParticleSystem: camera-facing puffs (smoke, exhaust) emitted from its object. While it
// plays and emits, it spawns `emissionRate` particles a second at its object's position,
// with `startVelocity` in the object's frame (plus up to `velocityJitter` either way), a
// world `acceleration` and `drag`; their size and colour follow the keys over their life.
// It simulates in game time after the updates (late update), headless runs included, and
// is drawn by the RenderSystem with its material (a soft lit smoke puff when none is set).
//
// The simulation settings are read when the component is enabled and by ApplySettings();
// play state: Play() starts emitting, Stop() stops emitting and lets the living particles
// fade out, Clear() removes them. Disabling the component (or deactivating its object)
// clears the particles; enabling it again plays from scratch when playOnAwake is set.
// Depends on ks_core and the renderer's CPU emitter; no GL.
#pragma once
#include <vector>

#include "engine/render/components/mesh_renderer.h"
#include "engine/render/particles.h"

namespace ks {

struct ParticleSizeKey {
  static constexpr const char* kRecordName = "ParticleSizeKey";
  static void Reflect(RecordBuilder<ParticleSizeKey>& r);
  float t = 0;  // 0 at birth, 1 at death
  float size = 1;
};

struct ParticleColorKey {
  static constexpr const char* kRecordName = "ParticleColorKey";
  static void Reflect(RecordBuilder<ParticleColorKey>& r);
  float t = 0;
  Color color{1, 1, 1, 1};
};

class ParticleSystem : public RenderComponent {
  KS_COMPONENT(ParticleSystem, RenderComponent)

public:
  bool playOnAwake = true;
  float emissionRate = 20;  // particles a second
  float lifetimeMin = 1.5f, lifetimeMax = 2.5f;
  Vec3 startVelocity{0, 1.5f, 0};
  Vec3 velocityJitter{0.3f, 0.3f, 0.3f};
  Vec3 acceleration{0, 0.4f, 0};
  float drag = 0.6f;
  float emitRadius = 0.1f;
  float spinMax = 40;  // degrees a second
  std::vector<ParticleSizeKey> sizeOverLife{{0, 0.4f}, {1, 2.0f}};
  std::vector<ParticleColorKey> colorOverLife{{0, {1, 1, 1, 0.6f}}, {1, {1, 1, 1, 0}}};
  int maxParticles = 200;
  int seed = 1;

  void Play();
  void Stop();
  void Clear();
  // Spawns `count` at once, as far as there is room.
  void Emit(int count);
  // Rebuilds the simulation from the fields above (clears the particles).
  void ApplySettings();

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitter_.Emitting(); }
  int particleCount() const { return int(emitter_.Count()); }
  const ParticleEmitter& emitter() const { return emitter_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  ~ParticleSystem() override;

protected:
  void Enlist(RenderSystem& system, bool on) override;

private:
  ParticleSettings Settings() const;
  ParticleEmitter emitter_;
  bool playing_ = false;
  bool built_ = false;
};

}  // namespace ks
