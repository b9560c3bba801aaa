// Pieces for building a level scene in code: named objects and the "Positions" markers'
// names ("S<stage>L<level>Start", "...Final", "...Stop").
#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace ks::test {

// A child of `parent`, active or not.
Object* Add(Object* parent, const std::string& name, bool active = true);
// A scene root, active or not.
std::unique_ptr<Object> Root(const std::string& name, bool active = true);
std::string MarkerName(int stage, int level, const char* what);

}  // namespace ks::test
