// Lights and the scene-wide environment: ambient light, fog and the sky material.
// Plain data the game changes at any time (day and night); the renderer reads it each frame.
// Depends on math and Material only.
#pragma once
#include "engine/core/math.h"
#include "engine/render/material.h"

#include <cstdint>
#include <memory>

namespace ks {

enum class LightType { Directional, Point, Spot };

struct Light {
  LightType type = LightType::Point;
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, 1};  // where the light travels (directional and spot)
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;       // point and spot: no light beyond this distance
  float spotAngle = 60;   // spot: full cone angle in degrees
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct FogSettings {
  bool enabled = false;
  FogMode mode = FogMode::ExponentialSquared;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float density = 0.01f;  // exponential modes
  float start = 0;        // linear mode: distances from the camera
  float end = 300;
};

struct EnvironmentSettings {
  // Hemisphere ambient: surfaces facing up get ambientSky, facing down ambientGround.
  Color ambientSky{0.52f, 0.56f, 0.64f, 1};
  Color ambientGround{0.30f, 0.29f, 0.28f, 1};
  float ambientIntensity = 1;
  std::shared_ptr<Material> sky;  // a Sky-kind material; null: cameras that clear to sky use fog colour
  FogSettings fog;
};

}  // namespace ks
