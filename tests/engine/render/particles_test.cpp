/*
 * Drives a particle emitter by hand with chosen time steps and compares its live particles with
 * sums worked out from rate, lifetime and capacity. A helper switches off jitter and forces so
 * those sums hold. Emitter positions go in through the update call, so some tests make a
 * zero-length update first to set where the emitter starts. The last test turns two particles into
 * camera-facing quads.
 */
#include "engine/render/particles.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

ParticleSettings Steady(float rate, float life) {
  ParticleSettings s;
  s.rate = rate;
  s.lifetimeMin = s.lifetimeMax = life;
  s.velocityJitter = Vec3(0);
  s.emitRadius = 0;
  s.acceleration = Vec3(0);
  s.drag = 0;
  return s;
}

TEST(Particles, EmitAtTheirRateAndDieAtTheEndOfLife) {
  ParticleEmitter e(Steady(10, 1.05f));
  // 60 steps make one second, just short of the 1.05 s life, so the first births still count. The
  // later 66 steps make 1.1 s and outlast the youngest particle.
  for (int i = 0; i < 60; ++i) e.Update(1.0f / 60, {0, 0, 0});
  EXPECT_EQ(e.Count(), 10u);  // one second at 10 per second
  e.SetEmitting(false);
  for (int i = 0; i < 66; ++i) e.Update(1.0f / 60, {0, 0, 0});
  EXPECT_EQ(e.Count(), 0u);
}

TEST(Particles, NeverExceedTheirCapacity) {
  ParticleSettings s = Steady(1000, 10);
  s.maxParticles = 50;
  ParticleEmitter e(s);
  for (int i = 0; i < 30; ++i) e.Update(0.1f, {0, 0, 0});
  EXPECT_EQ(e.Count(), 50u);
  e.Burst(20);
  EXPECT_EQ(e.Count(), 50u);
}

TEST(Particles, MoveInTheEmittersFrameAndSpreadAlongItsPath) {
  ParticleSettings s = Steady(60, 5);
  s.velocity = {0, 0, 1};
  ParticleEmitter e(s);
  // Turned a quarter to the right, +z becomes +x.
  const Quat right = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  // This zero-length step sets the starting point. The next one covers 10 m in 0.25 s, about 15
  // births at 60 per second.
  e.Update(0.0f, {0, 0, 0}, right);
  e.Update(0.25f, {10, 0, 0}, right);
  ASSERT_GE(e.Count(), 14u);
  float lo = 1e9f, hi = -1e9f;
  for (const Particle& p : e.Particles()) {
    EXPECT_NEAR(p.velocity.x, 1, 1e-4f);
    EXPECT_NEAR(p.velocity.z, 0, 1e-4f);
    lo = std::min(lo, p.position.x);
    hi = std::max(hi, p.position.x);
  }
  // Born along the 10 m the emitter moved this frame, not all at its end.
  EXPECT_LT(lo, 2.0f);
  EXPECT_GT(hi, 9.0f);
}

TEST(Particles, SizeAndColourFollowTheirKeys) {
  ParticleSettings s;
  s.sizeOverLife = {{1, 3}, {0, 1}};  // out of order on purpose
  s.colorOverLife = {{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 0.5f}}, {1, {0, 0, 1, 0}}};
  ParticleEmitter e(s);
  EXPECT_FLOAT_EQ(e.SizeAt(0), 1);
  EXPECT_FLOAT_EQ(e.SizeAt(0.5f), 2);
  EXPECT_FLOAT_EQ(e.SizeAt(2), 3);
  // 0.25 lies halfway between the keys at 0 and 0.5, so alpha is halfway from 1 to 0.5, which is
  // 0.75.
  const Color mid = e.ColorAt(0.25f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.75f);
}

TEST(Particles, OutOfRangeSettingsAndTimeStepsAreMadeSafe) {
  Log::SetEcho(false);
  Log::Clear();
  ParticleSettings s;
  s.rate = -5;
  s.lifetimeMin = 0;
  s.maxParticles = 0;
  s.sizeOverLife = {{0, std::numeric_limits<float>::quiet_NaN()}};
  ParticleEmitter e(s);
  EXPECT_TRUE(Log::Contains("rate"));
  EXPECT_TRUE(Log::Contains("maxParticles"));
  EXPECT_EQ(e.Settings().maxParticles, 1);
  EXPECT_EQ(e.SizeAt(0.5f), 1);
  ParticleEmitter ok(Steady(10, 1));
  ok.Update(std::numeric_limits<float>::quiet_NaN(), {0, 0, 0});
  ok.Update(-1, {0, 0, 0});
  EXPECT_EQ(ok.Count(), 0u);
  ok.Update(1e9f, {0, 0, 0});  // a stall is capped, not a flood
  EXPECT_LE(ok.Count(), 3u);
  Log::SetEcho(true);
}

TEST(Particles, SameSeedSameSmoke) {
  ParticleSettings s;
  s.seed = 42;
  ParticleEmitter a(s), b(s);
  for (int i = 0; i < 30; ++i) {
    a.Update(1.0f / 30, {0, 1, 0});
    b.Update(1.0f / 30, {0, 1, 0});
  }
  ASSERT_EQ(a.Count(), b.Count());
  for (std::size_t i = 0; i < a.Count(); ++i) EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position);
}

TEST(Particles, QuadsFaceTheCameraFarthestFirst) {
  ParticleEmitter e(Steady(0, 10));
  e.Update(0, {0, 0, 5});
  e.Burst(1);
  // Moving with a zero step leaves the first particle at z 5 while the next burst is born at z 20.
  e.Update(0, {0, 0, 20});
  e.Burst(1);
  std::vector<std::uint32_t> order;
  std::vector<EffectVertex> v;
  // Two particles take six vertices each, so the second quad starts at v[6].
  ASSERT_EQ(BuildParticleVertices(e, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, order, v), 12);
  EXPECT_NEAR(v[0].position.z, 20, 1e-4f);  // the far one first
  EXPECT_NEAR(v[6].position.z, 5, 1e-4f);
  for (const EffectVertex& q : v) EXPECT_NEAR(q.position.z, q.position.z > 10 ? 20 : 5, 1e-4f);  // flat to the view
}

}  // namespace
}  // namespace ks
