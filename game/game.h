// The game as the app sees it: its classes, its modules and its first scene.
#pragma once
#include "engine/app/app.h"

namespace ks {

// Makes every game class known to the class registry (scene files name them).
void RegisterGameClasses();
GameDefinition KerbsideGame();

}  // namespace ks
