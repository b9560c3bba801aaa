// Engine-wide settings that the game changes and the renderer, mixer and platform read:
// ambient light, fog and sky; the listener volume; screen sleep; the frame-rate cap.
#pragma once
#include <string>

#include "engine/core/math.h"

namespace ks {

struct RenderSettings {
  float ambientIntensity = 1.0f;
  Color ambientLight{0.5f, 0.5f, 0.5f, 1};
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;
  std::string skybox;  // sky material name
};

enum class SleepTimeout { Never = -1, System = -2 };

struct EngineSettings {
  RenderSettings render;
  float listenerVolume = 1.0f;  // 0 mutes everything
  SleepTimeout sleepTimeout = SleepTimeout::System;
  int targetFrameRate = -1;  // -1: the platform's default (the display's rate)
};

}  // namespace ks
