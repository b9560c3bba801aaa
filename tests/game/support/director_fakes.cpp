/*
 * Holds the director's shared state and records the calls that reach it. Code under test gets at
 * both through the names registered in Reflect, while tests use the C++ members directly.
 */
#include "tests/game/support/director_fakes.h"

namespace ks::fake {

int SceneHandler::CurrentStage = 0;
int SceneHandler::CurrentLevel = 0;
int SceneHandler::CamNum = 0;
std::string SceneHandler::Task, SceneHandler::FuelRefilledText, SceneHandler::RepaiedText;
bool SceneHandler::FuelRefill = false;
bool SceneHandler::HealthRefill = false;

// Statics outlive any single test, so one left set, such as a refill flag, would otherwise leak
// into the next.
void SceneHandler::ResetStatics() {
  CurrentStage = CurrentLevel = CamNum = 0;
  Task.clear();
  FuelRefilledText.clear();
  RepaiedText.clear();
  FuelRefill = HealthRefill = false;
}

void SceneHandler::LevelComplete() {
  ++levelCompletes;
  levelCompleteTimes.push_back(engine().time().time());
}

// These strings are the lookup keys and must match what callers ask for, odd spellings included.
// The recording members, such as levelCompletes and hides, are left out because only tests read
// them.
void SceneHandler::Reflect(ClassBuilder<SceneHandler>& c) {
  c.Field("InstructionGroup", &SceneHandler::InstructionGroup)
      .Field("InstructionPark1", &SceneHandler::InstructionPark1)
      .Field("InstructionPark2", &SceneHandler::InstructionPark2)
      .Field("InstructionPark3", &SceneHandler::InstructionPark3)
      .Op("LevelComplete", &SceneHandler::LevelComplete)
      .Op("ShowSmallInstruction", &SceneHandler::ShowSmallInstruction)
      .Op("HideSmallInstruction", &SceneHandler::HideSmallInstruction)
      .Static("CurrentStage", &SceneHandler::CurrentStage)
      .Static("CurrentLevel", &SceneHandler::CurrentLevel)
      .Static("CamNum", &SceneHandler::CamNum)
      .Static("Task", &SceneHandler::Task)
      .Static("FuelRefill", &SceneHandler::FuelRefill)
      .Static("HealthRefill", &SceneHandler::HealthRefill)
      .Static("FuelRefilledText", &SceneHandler::FuelRefilledText)
      .Static("RepaiedText", &SceneHandler::RepaiedText);
}
KS_DEFINE_COMPONENT(SceneHandler)

void RegisterDirectorFake() { SceneHandler::StaticClass(); }

}  // namespace ks::fake
