// Reads the description a navigation mesh is baked from: a JSON file of walkable quads,
// solid boxes, obstacle boxes, OBJ meshes and settings, or a bare OBJ file. Used by the
// baker (tools/navbake) and by a game that bakes at load time. Part of engine/nav; depends
// on nlohmann-json.
//
// JSON, every field named (unknown fields are errors, so a typo is never silently ignored):
//   {
//     "settings":  { "cellSize": 0.3, "agentRadius": 0.5, ... any NavBuildSettings field },
//     "quads":     [ { "center": [x, y, z], "size": [sx, sz], "yaw": 0, "area": "Road" } ],
//     "boxes":     [ { "center": [x, y, z], "size": [sx, sy, sz], "yaw": 0, "area": "Road" } ],
//     "obstacles": [ { "center": [x, y, z], "size": [sx, sy, sz], "yaw": 0 } ],
//     "meshes":    [ "relative/to/this/file.obj" ]
//   }
// quads are walkable floors, boxes are solids with a walkable top, obstacles block and are
// never walkable; sizes are full sizes in metres, yaw in degrees. "yaw" and "area" may be
// left out; area is a name of nav_area.h ("Road", "Pavement", "Park", "Forecourt"), Road
// when not given, and so is every face of an OBJ mesh.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_settings.h"

namespace ks {

// Appends what the file describes to *geometry and overrides the named *settings fields.
// False with *error naming the file, the entry and the field on any fault.
bool ReadNavSource(const std::filesystem::path& file, NavGeometry* geometry, NavBuildSettings* settings,
                   std::string* error);

// The same from text already in memory; base is the folder OBJ paths are relative to and
// name labels error messages.
bool ParseNavSourceJson(std::string_view text, const std::filesystem::path& base, std::string_view name,
                        NavGeometry* geometry, NavBuildSettings* settings, std::string* error);
// Vertices and faces of an OBJ file (polygons are fanned into triangles; the rest is skipped).
bool ParseObj(std::string_view text, std::string_view name, NavGeometry* geometry, std::string* error);

}  // namespace ks
