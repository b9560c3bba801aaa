// A stand-in for the level director (game/level's SceneHandler), for test binaries whose code
// reaches the director by name and that do not run the real one: the statics the world, the
// bus and the HUD read and write, the lesson flags they set, and the operations they call,
// each kept for the test to read. Registering it replaces the real class's name, so a binary
// that runs the real director (the level suites) must not register it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace ks::fake {

class SceneHandler : public Component {
  KS_COMPONENT(SceneHandler, Component)
public:
  static int CurrentStage, CurrentLevel, CamNum;
  static std::string Task, FuelRefilledText, RepaiedText;
  static bool FuelRefill, HealthRefill;
  // The real director's values before its first start.
  static void ResetStatics();

  Ref<Object> InstructionGroup;
  bool InstructionPark1 = false;
  bool InstructionPark2 = false;
  bool InstructionPark3 = false;

  int levelCompletes = 0;
  std::vector<float> levelCompleteTimes;  // game time of each LevelComplete
  std::vector<std::string> instructionTitles;
  int hides = 0;

  void LevelComplete();
  void ShowSmallInstruction(std::string Title) { instructionTitles.push_back(std::move(Title)); }
  void HideSmallInstruction() { ++hides; }
};

void RegisterDirectorFake();

}  // namespace ks::fake
