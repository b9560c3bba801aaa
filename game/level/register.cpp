#include "game/level/register.h"

#include "game/level/scene_handler.h"

namespace ks {

void RegisterLevelClasses() { SceneHandler::StaticClass(); }

}  // namespace ks
