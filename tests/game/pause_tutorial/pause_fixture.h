// A small level scene built in code for the pause screen and the driving tutorial: the
// director with its catalogue, the bus (a stand-in controller with the tutorial's flags and a
// headlight object), the notice layer with the instruction panel, the HUD stand-in with its
// own controls, the tutorial overlay with its hand and anchors, and the pause screen. Beside
// it a tiny "MainMenu" scene and a "Splash" scene. The UI is the engine's.
//
// Overlay anchors (canvas 1280x720, anchored at the bottom-right corner unless noted):
// "FlashLight", "Start", "Reverse", "Acclerator", "Break", "Drive", "Parking". The HUD has
// "Start" and "Acclerator" too, elsewhere, and the only "Steer" (bottom-left, under a panel).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "game/level/pause_canvas_controller.h"
#include "game/level/scene_handler.h"
#include "game/level/splash_script_on_loading_bar.h"
#include "stand_ins.h"

namespace ks::pt {

class PauseTutorialTest : public ::testing::Test {
protected:
  PauseTutorialTest();
  ~PauseTutorialTest() override;

  // Loads a scene now and runs its first frame.
  void Load(const std::string& scene = "Level0");
  void Frames(int n);
  // Frames of 1/60 s until `seconds` of game time have passed.
  void RunGameSeconds(double seconds);
  // The back key goes down for one frame.
  void PressBack();

  SceneHandler* director() const;
  Bus_Control* bus() const;
  PauseCanvasController* pause() const;
  Object* At(const std::string& path) const;  // a scene path, inactive objects included
  std::string TextAt(const std::string& path) const;
  bool ActiveAt(const std::string& path) const;
  // The screen point of an element's pivot.
  Vec2 PivotOnScreen(const std::string& path) const;
  Vec2 HandOnScreen() const { return PivotOnScreen("/InstructionGroup/HandObject"); }
  Object* RouteTarget() const;

  std::filesystem::path dir;
  std::unique_ptr<Prefs> prefs;
  Engine engine;
  Input* input = nullptr;
  bool withMainMenu = true;
  std::string splashMenuScene = "MainMenu";
  int loads = 0;
  std::string lastLoaded;
};

}  // namespace ks::pt
