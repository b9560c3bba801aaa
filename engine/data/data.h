// engine/data: reading and writing scenes and prefabs as JSON through the components'
// reflection declarations, generators for repetitive content, and UI event bindings.
// Depends on engine/core and nlohmann-json. It never runs game code while reading (no
// callbacks fire on templates) and never changes a world except through
// SceneManager/Engine when a scene is loaded.
#pragma once
#include "engine/data/binding.h"
#include "engine/data/generator.h"
#include "engine/data/install.h"
#include "engine/data/scene_reader.h"
#include "engine/data/scene_writer.h"
