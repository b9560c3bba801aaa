// Reads Wavefront OBJ models (positions, texture coordinates, normals, polygon faces) into
// a MeshData. Positions are taken in engine axes (x right, y up, z forward); faces list their
// corners counter-clockwise about the outward normal, as exporters write them; polygons are
// fanned into triangles; faces without normals get flat ones. Materials, groups and smoothing
// lines are skipped. Every fault is an error naming the source and line, never a crash.
// Depends on mesh_data only; touches no GL.
#pragma once
#include "engine/render/mesh_data.h"

#include <string>
#include <string_view>

namespace ks {

struct ObjLimits {
  std::size_t maxBytes = 64u << 20;
  std::size_t maxVertices = 2000000;  // of the resulting mesh
  int maxPolygonCorners = 64;
};

// `source` names the text in messages (a file name).
bool ParseObj(std::string_view text, std::string_view source, MeshData& out, std::string& error,
              const ObjLimits& limits = {});
bool LoadObjFile(const std::string& path, MeshData& out, std::string& error, const ObjLimits& limits = {});

}  // namespace ks
