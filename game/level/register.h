// Makes the level director's classes known to the class registry (scene files name them).
#pragma once

namespace ks {

void RegisterLevelClasses();

}  // namespace ks
