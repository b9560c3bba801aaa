/*
 * Simulates a fixed-capacity pool of particles and turns it into camera-facing quads. The
 * constructor repairs the settings once, and later code relies on that, for example on key lists
 * that are sorted and not empty. Update ages and moves the live particles, then spawns new ones;
 * Burst adds more at the last known position. Live particles occupy the first count_ slots of
 * particles_. BuildParticleVertices reads them for one camera and appends triangles, taking size
 * and colour from each particle's share of life used.
 */
#include "engine/render/particles.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace ks {
namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Replaces unusable values in place and returns their names, or an empty string if nothing
// changed. lifetimeMin must be repaired before lifetimeMax, which is compared with it.
std::string Sanitize(ParticleSettings& s) {
  std::string fixed;
  auto note = [&](const char* what) { fixed += Cat(fixed.empty() ? "" : ", ", what); };
  if (!Finite(s.rate) || s.rate < 0) { s.rate = 0; note("rate"); }
  if (!Finite(s.lifetimeMin) || s.lifetimeMin <= 0) { s.lifetimeMin = 1; note("lifetimeMin"); }
  if (!Finite(s.lifetimeMax) || s.lifetimeMax < s.lifetimeMin) { s.lifetimeMax = s.lifetimeMin; note("lifetimeMax"); }
  if (!Finite(s.velocity)) { s.velocity = Vec3(0); note("velocity"); }
  if (!Finite(s.velocityJitter)) { s.velocityJitter = Vec3(0); note("velocityJitter"); }
  if (!Finite(s.acceleration)) { s.acceleration = Vec3(0); note("acceleration"); }
  if (!Finite(s.drag) || s.drag < 0) { s.drag = 0; note("drag"); }
  if (!Finite(s.emitRadius) || s.emitRadius < 0) { s.emitRadius = 0; note("emitRadius"); }
  if (!Finite(s.spinMax)) { s.spinMax = 0; note("spinMax"); }
  if (s.maxParticles < 1 || s.maxParticles > 20000) {
    s.maxParticles = std::clamp(s.maxParticles, 1, 20000);
    note("maxParticles");
  }
  bool badKey = false;
  std::erase_if(s.sizeOverLife, [&](const SizeKey& k) {
    bool bad = !Finite(k.t) || !Finite(k.size) || k.size < 0;
    badKey |= bad;
    return bad;
  });
  std::erase_if(s.colorOverLife, [&](const ColorKey& k) {
    bool bad = !Finite(k.t) || !Finite(k.color.r + k.color.g + k.color.b + k.color.a);
    // One sum covers four channels: a NaN or infinity in any of them makes the total non-finite.
    badKey |= bad;
    return bad;
  });
  if (badKey) note("a life key");
  if (s.sizeOverLife.empty()) s.sizeOverLife = {{0, 1}};
  if (s.colorOverLife.empty()) s.colorOverLife = {{0, {1, 1, 1, 1}}};
  for (auto& k : s.sizeOverLife) k.t = Clamp01(k.t);
  for (auto& k : s.colorOverLife) k.t = Clamp01(k.t);
  // A stable sort keeps keys with equal t in their given order, so two keys at 0.5 form a step
  // from the first value to the second.
  std::stable_sort(s.sizeOverLife.begin(), s.sizeOverLife.end(), [](auto& a, auto& b) { return a.t < b.t; });
  std::stable_sort(s.colorOverLife.begin(), s.colorOverLife.end(), [](auto& a, auto& b) { return a.t < b.t; });
  return fixed;
}

// Interpolates linearly between neighbouring keys and holds the end values outside them. Keys (0,
// 1) and (1, 3) give 1.5 at t = 0.25. The list must be sorted and hold at least one key.
template <class Key, class Get> auto Sample(const std::vector<Key>& keys, float t, Get get) {
  if (t <= keys.front().t) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].t) {
      const float span = keys[i].t - keys[i - 1].t;
      const float f = span > 0 ? (t - keys[i - 1].t) / span : 1.0f;
      return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
    }
  }
  return get(keys.back());
}

}  // namespace

ParticleEmitter::ParticleEmitter(ParticleSettings settings) : settings_(std::move(settings)) {
  if (std::string fixed = Sanitize(settings_); !fixed.empty())
    Log::Warning("particle settings out of range (", fixed, "); using safe values");
  particles_.resize(std::size_t(settings_.maxParticles));
  for (const SizeKey& k : settings_.sizeOverLife) maxSize_ = std::max(maxSize_, k.size);
  // Xorshift would stay at zero forever from a zero state, so a seed of 0 is swapped for a fixed
  // non-zero one.
  rng_ = settings_.seed ? settings_.seed : 0x9e3779b9u;
}

float ParticleEmitter::Random01() {
  // xorshift32: cheap, and the same seed gives the same smoke in every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, and dividing by 2^24 keeps the result below 1.
  return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

// Does nothing when the pool is full. `preAge` is how long ago, in seconds, the particle was due:
// it starts that much older and already moved along its velocity.
void ParticleEmitter::Spawn(const Vec3& at, float preAge) {
  if (count_ >= particles_.size()) return;
  const ParticleSettings& s = settings_;
  auto signedRand = [&] { return Random01() * 2 - 1; };
  Vec3 jitter(signedRand() * s.velocityJitter.x, signedRand() * s.velocityJitter.y, signedRand() * s.velocityJitter.z);
  Vec3 offset(signedRand(), signedRand(), signedRand());
  // Picks from a cube and pulls points outside the unit ball onto its surface, so the offset never
  // exceeds emitRadius.
  if (glm::length(offset) > 1) offset = glm::normalize(offset);
  Particle& p = particles_[count_++];
  p.velocity = rotation_ * (s.velocity + jitter);
  p.position = at + offset * s.emitRadius + p.velocity * preAge;
  p.age = preAge;
  p.lifetime = s.lifetimeMin + (s.lifetimeMax - s.lifetimeMin) * Random01();
  p.rotation = Random01() * 6.2831853f;
  p.spin = signedRand() * s.spinMax * kDeg2Rad;
}

void ParticleEmitter::Update(float dt, const Vec3& position, const Quat& rotation) {
  if (!Finite(position)) return;
  // On the first call both positions are set to the current one, so no births are smeared from
  // wherever the emitter was initialised.
  if (!moved_) {
    lastPosition_ = position_ = position;
    moved_ = true;
  }
  lastPosition_ = position_;
  position_ = position;
  rotation_ = rotation;
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Caps a long frame at a quarter of a second, which also limits how many particles it can spawn.
  dt = std::min(dt, 0.25f);

  const Vec3 accel = settings_.acceleration;
  // Dividing by 1 + drag * dt keeps the factor above 0 and at most 1, so strong drag slows a
  // particle without reversing it. Drag 2 with dt 0.25 keeps two thirds of the velocity.
  const float keep = 1.0f / (1.0f + settings_.drag * dt);
  for (std::size_t i = 0; i < count_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Fills the gap with the last live particle and leaves i where it is, so the one moved in
      // gets its own step this frame. Slot order is not preserved.
      p = particles_[--count_];
      continue;
    }
    p.velocity = (p.velocity + accel * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (!emitting_) return;
  // The fraction carries over between frames: rate 50 with dt 0.03 adds 1.5, so one particle is
  // born and 0.5 waits.
  pending_ += settings_.rate * dt;
  const int n = int(pending_);
  pending_ -= float(n);
  for (int k = 0; k < n; ++k) {
    // Spread this frame's births along the way the emitter moved, oldest first.
    const float f = (float(k) + 1.0f) / float(n);
    // With n = 4 and dt = 0.1, the first birth lies a quarter of the way along with age 0.075, and
    // the last at the current position with age 0.
    Spawn(glm::mix(lastPosition_, position_, f), (1.0f - f) * dt);
  }
}

void ParticleEmitter::Burst(int n) {
  for (int k = 0; k < n && count_ < particles_.size(); ++k) Spawn(position_, 0);
}

void ParticleEmitter::Clear() {
  count_ = 0;
  pending_ = 0;
}

float ParticleEmitter::SizeAt(float t) const {
  return Sample(settings_.sizeOverLife, t, [](const SizeKey& k) { return k.size; });
}

Color ParticleEmitter::ColorAt(float t) const {
  const Vec4 v = Sample(settings_.colorOverLife, t, [](const ColorKey& k) { return k.color.vec(); });
  return {v.x, v.y, v.z, v.w};
}

void ParticleEmitter::ComputeBounds(Vec3& center, float& radius) const {
  if (count_ == 0) {
    center = position_;
    radius = 0;
    return;
  }
  Vec3 lo = particles_[0].position, hi = lo;
  for (std::size_t i = 1; i < count_; ++i) {
    lo = glm::min(lo, particles_[i].position);
    hi = glm::max(hi, particles_[i].position);
  }
  center = (lo + hi) * 0.5f;
  // A rotated quad reaches half its diagonal from its centre, about 0.707 of its size, so 0.75 of
  // the largest key covers it.
  radius = glm::length(hi - lo) * 0.5f + maxSize_ * 0.75f;
}

int BuildParticleVertices(const ParticleEmitter& emitter, const Vec3& eye, const Vec3& right, const Vec3& up,
                          std::vector<std::uint32_t>& order, std::vector<EffectVertex>& out) {
  const auto ps = emitter.Particles();
  if (ps.empty()) return 0;
  order.resize(ps.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Farthest first, so that nearer particles blend over those behind them. Sorting indices in the
  // caller's reusable buffer leaves the pool itself alone.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Vec3 da = ps[a].position - eye, db = ps[b].position - eye;
    return glm::dot(da, da) > glm::dot(db, db);
  });
  const std::size_t first = out.size();
  for (std::uint32_t i : order) {
    const Particle& p = ps[i];
    const float t = p.age / p.lifetime;
    const float h = emitter.SizeAt(t) * 0.5f;
    const std::uint32_t rgba = PackColor(emitter.ColorAt(t));
    // Cosine and sine are already scaled by the half size, so ax and ay are half edges. At 90
    // degrees ax points along up and ay along minus right.
    const float c = std::cos(p.rotation) * h, s = std::sin(p.rotation) * h;
    const Vec3 ax = right * c + up * s;   // the quad's own right
    const Vec3 ay = up * c - right * s;   // and up
    const EffectVertex v0{p.position - ax - ay, {0, 0}, rgba};
    const EffectVertex v1{p.position + ax - ay, {1, 0}, rgba};
    const EffectVertex v2{p.position + ax + ay, {1, 1}, rgba};
    const EffectVertex v3{p.position - ax + ay, {0, 1}, rgba};
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
  }
  return int(out.size() - first);
}

}  // namespace ks
