// Billboard particles simulated on the CPU: smoke puffs, jet exhaust.
// An emitter spawns particles at a rate from its position (spread along the path it moved
// this frame, so a fast jet leaves a continuous trail), moves them with a start velocity in
// the emitter's frame, a world acceleration and drag, and fades their size and colour over
// their life. Storage is fixed at construction: no allocation while it runs. The renderer
// draws them as camera-facing quads, farthest first. Depends on math only; no GL.
#pragma once
#include "engine/core/math.h"
#include "engine/render/effect_vertex.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ks {

struct SizeKey {
  float t;  // 0 at birth, 1 at death
  float size;
};
struct ColorKey {
  float t;
  Color color;
};

struct ParticleSettings {
  float rate = 20;  // particles per second while emitting
  float lifetimeMin = 1.5f, lifetimeMax = 2.5f;
  Vec3 velocity{0, 1.5f, 0};  // in the emitter's frame
  Vec3 velocityJitter{0.3f, 0.3f, 0.3f};  // up to this much, either way, per axis
  Vec3 acceleration{0, 0.4f, 0};  // world frame (buoyant smoke rises, sparks fall)
  float drag = 0.6f;              // fraction of speed lost per second, roughly
  float emitRadius = 0.1f;        // spawn inside this sphere around the emitter
  float spinMax = 40;             // degrees per second, either way
  std::vector<SizeKey> sizeOverLife{{0, 0.4f}, {1, 2.0f}};
  std::vector<ColorKey> colorOverLife{{0, {1, 1, 1, 0.6f}}, {1, {1, 1, 1, 0}}};
  int maxParticles = 200;
  std::uint32_t seed = 1;
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age;
  float lifetime;
  float rotation;  // radians
  float spin;      // radians per second
};

class ParticleEmitter {
public:
  // Out-of-range settings are brought into range with one warning naming them.
  explicit ParticleEmitter(ParticleSettings settings = {});

  const ParticleSettings& Settings() const { return settings_; }
  void SetEmitting(bool on) { emitting_ = on; }
  bool Emitting() const { return emitting_; }

  // Advances by dt seconds (negative or non-finite: nothing; capped at 0.25 s) with the
  // emitter now at `position` and turned by `rotation`.
  void Update(float dt, const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0));
  // Spawns n at once at the current position (a puff), as far as there is room.
  void Burst(int n);
  void Clear();

  std::span<const Particle> Particles() const { return {particles_.data(), count_}; }
  std::size_t Count() const { return count_; }
  float SizeAt(float t) const;
  Color ColorAt(float t) const;
  // Centre and radius of a sphere holding every particle quad.
  void ComputeBounds(Vec3& center, float& radius) const;

private:
  void Spawn(const Vec3& at, float preAge);
  float Random01();

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  std::size_t count_ = 0;
  float maxSize_ = 0;
  float pending_ = 0;  // fraction of a particle carried to the next update
  bool emitting_ = true;
  bool moved_ = false;
  Vec3 position_{0}, lastPosition_{0};
  Quat rotation_{1, 0, 0, 0};
  std::uint32_t rng_;
};

// Appends six vertices (two triangles) per particle, farthest from `eye` first, facing the
// camera whose picture axes are `right` and `up`. `order` is scratch space kept by the caller.
int BuildParticleVertices(const ParticleEmitter& emitter, const Vec3& eye, const Vec3& right, const Vec3& up,
                          std::vector<std::uint32_t>& order, std::vector<EffectVertex>& out);

}  // namespace ks
