// A small level scene built in code for the pause screen and the driving tutorial: the
// director with its catalogue, the bus (a stand-in controller with the tutorial's flags and a
// headlight object), the notice layer with the instruction panel, the HUD stand-in with its
// own controls, the tutorial overlay with its hand and anchors, and the pause screen. Beside
// it a tiny "MainMenu" scene and a "Splash" scene. The UI is the engine's; the stand-ins for
// the other subsystems are the shared ones (tests/game/support).
//
// Overlay anchors (canvas 1280x720, anchored at the bottom-right corner unless noted):
// "FlashLight", "Start", "Reverse", "Acclerator", "Break", "Drive", "Parking". The HUD has
// "Start" and "Acclerator" too, elsewhere, and the only "Steer" (bottom-left, under a panel).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "game/level/pause_canvas_controller.h"
#include "game/level/splash_script_on_loading_bar.h"
#include "tests/game/support/hud_fakes.h"
#include "tests/game/support/level_scene_test.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/vehicle_fakes.h"
#include "tests/game/support/world_fakes.h"

namespace ks::pt {

// The stand-ins this binary uses, by their class names. The recovery coordinator is the real
// GeneralGameHandler.
using fake::AdManager;
using fake::AutoType;
using fake::BackKeyHud;
using fake::Bus_Control;
using fake::MapMarker;
using fake::NavigationDebuger;
using fake::SoundManager;
using fake::VehicleEngineAudio;

class PauseTutorialTest : public test::LevelSceneTest {
protected:
  PauseTutorialTest();

  // The back key goes down for one frame.
  void PressBack();

  PauseCanvasController* pause() const;
  // The screen point of an element's pivot.
  Vec2 PivotOnScreen(const std::string& path) const;
  Vec2 HandOnScreen() const { return PivotOnScreen("/InstructionGroup/HandObject"); }

  Input* input = nullptr;
  bool withMainMenu = true;
  std::string splashMenuScene = "MainMenu";
};

}  // namespace ks::pt
