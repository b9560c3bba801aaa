/*
 * Turns OBJ text into an indexed triangle mesh. LoadObjFile reads the whole file into memory and
 * hands it to ParseObj, which runs a Parser over it line by line. Position, normal and texture
 * lines fill separate lists, and each face line looks up those lists, emits vertices and fans the
 * polygon into triangles. The first fault stops the run and travels back as false with a message,
 * and the finished mesh must still pass ValidateMesh.
 */
#include "engine/render/obj_reader.h"

#include "engine/core/log.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace ks {
namespace {

// Walks one line without copying: tokens are views into the parsed text and are valid only as long
// as it is. Once the line is used up, Next keeps returning an empty token.
struct Cursor {
  std::string_view rest;
  // Next whitespace-separated token, empty at the end of the line.
  std::string_view Next() {
    std::size_t b = 0;
    while (b < rest.size() && (rest[b] == ' ' || rest[b] == '\t' || rest[b] == '\r')) ++b;
    std::size_t e = b;
    while (e < rest.size() && rest[e] != ' ' && rest[e] != '\t' && rest[e] != '\r') ++e;
    std::string_view tok = rest.substr(b, e - b);
    rest.remove_prefix(e);
    return tok;
  }
};

// The whole token must be consumed, so "1.5x" fails. from_chars does not take a leading plus sign,
// hence its removal, but it does read "inf" and "nan", which the isfinite test rejects.
bool ToFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A number too large for long makes from_chars report an error, so it is refused rather than
// wrapped.
bool ToInt(std::string_view s, long& out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

struct Corner {
  long v = 0, t = -1, n = -1;  // zero-based; -1 absent
};

struct CornerHash {
  std::size_t operator()(const Corner& c) const {
    // Adding 1 maps an absent index (-1) to 0 before the conversion to unsigned.
    return std::size_t(c.v) * 73856093u ^ std::size_t(c.t + 1) * 19349663u ^ std::size_t(c.n + 1) * 83492791u;
  }
};
bool operator==(const Corner& a, const Corner& b) { return a.v == b.v && a.t == b.t && a.n == b.n; }

class Parser {
public:
  Parser(std::string_view source, MeshData& out, const ObjLimits& limits)
      : source_(source), out_(out), limits_(limits) {}

  bool Run(std::string_view text, std::string& error) {
    out_ = MeshData{};
    std::size_t pos = 0;
    // Using <= lets a text without a final newline, or an empty one, go through the same path; the
    // extra empty line it may produce is ignored by Line.
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      if (!Line(text.substr(pos, end - pos))) {
        error = error_;
        return false;
      }
      pos = end + 1;
    }
    line_ = 0;
    if (out_.indices.empty()) return Fail(error, "has no faces");
    if (std::string bad = ValidateMesh(out_); !bad.empty()) return Fail(error, bad);
    return true;
  }

private:
  bool Fail(std::string& error, const std::string& what) {
    error = Cat(source_, ": ", what);
    return false;
  }
  bool Bad(const std::string& what) {
    error_ = Cat(source_, ":", line_, ": ", what);
    return false;
  }

  bool Line(std::string_view text) {
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    Cursor c{text};
    std::string_view key = c.Next();
    if (key.empty()) return true;
    if (key == "v") return ReadVec(c, 3, "vertex position", positions_);
    if (key == "vn") return ReadVec(c, 3, "normal", normals_);
    if (key == "vt") return ReadVec(c, 2, "texture coordinate", uvs_);
    if (key == "f") return Face(c);
    // Groups, objects, smoothing and material lines carry nothing we draw.
    return true;
  }

  bool ReadVec(Cursor& c, int count, const char* what, std::vector<Vec3>& into) {
    Vec3 v{0, 0, 0};
    for (int i = 0; i < count; ++i) {
      std::string_view tok = c.Next();
      if (!ToFloat(tok, v[i])) return Bad(Cat(what, " component ", i + 1, " '", tok, "' is not a finite number"));
    }
    into.push_back(v);
    return true;
  }

  // Resolves OBJ's one-based or relative index to a zero-based one. With 5 entries defined, 1
  // gives 0, 5 gives 4 and -1 also gives 4, while 6 and -6 are out of range. The count is taken
  // when the face is read, so a face cannot refer to entries defined further down.
  bool Index(std::string_view tok, std::size_t count, const char* what, long& out) {
    long i = 0;
    if (!ToInt(tok, i) || i == 0) return Bad(Cat(what, " index '", tok, "' is not a non-zero integer"));
    const long resolved = i > 0 ? i - 1 : long(count) + i;
    if (resolved < 0 || resolved >= long(count))
      return Bad(Cat(what, " index ", i, " is out of range (", count, " defined so far)"));
    out = resolved;
    return true;
  }

  // Accepts "7", "7/2", "7//3" and "7/2/3". An empty texture part counts as absent, so "7/" passes
  // too, but a second slash must be followed by a normal. Absent parts keep the -1 from Corner.
  bool ParseCorner(std::string_view tok, Corner& c) {
    std::size_t s1 = tok.find('/');
    std::string_view vs = tok.substr(0, s1), ts, ns;
    if (s1 != std::string_view::npos) {
      std::string_view rest = tok.substr(s1 + 1);
      std::size_t s2 = rest.find('/');
      ts = rest.substr(0, s2);
      if (s2 != std::string_view::npos) {
        ns = rest.substr(s2 + 1);
        if (ns.empty()) return Bad(Cat("face corner '", tok, "' has an empty normal index"));
      }
    }
    if (!Index(vs, positions_.size(), "vertex", c.v)) return false;
    if (!ts.empty() && !Index(ts, uvs_.size(), "texture coordinate", c.t)) return false;
    if (!ns.empty() && !Index(ns, normals_.size(), "normal", c.n)) return false;
    return true;
  }

  bool Face(Cursor& c) {
    corners_.clear();
    for (std::string_view tok = c.Next(); !tok.empty(); tok = c.Next()) {
      if (int(corners_.size()) >= limits_.maxPolygonCorners)
        return Bad(Cat("face has more than ", limits_.maxPolygonCorners, " corners"));
      Corner corner;
      if (!ParseCorner(tok, corner)) return false;
      corners_.push_back(corner);
    }
    if (corners_.size() < 3) return Bad(Cat("face has ", corners_.size(), " corners; at least 3 are needed"));

    // Newell's normal copes with slightly non-planar polygons.
    Vec3 flat{0, 0, 0};
    for (std::size_t i = 0; i < corners_.size(); ++i) {
      const Vec3& a = positions_[std::size_t(corners_[i].v)];
      const Vec3& b = positions_[std::size_t(corners_[(i + 1) % corners_.size()].v)];
      // Sums one term per edge, the last corner pairing with the first. The unit square (0,0),
      // (1,0), (1,1), (0,1) in the xy plane sums to (0,0,2), which normalises to +z. A polygon
      // without area sums to zero and falls back to up.
      flat += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    const float len = glm::length(flat);
    flat = len > 0 ? flat / len : Vec3(0, 1, 0);

    ids_.clear();
    for (const Corner& corner : corners_) {
      std::uint32_t id = 0;
      if (corner.n >= 0) {
        // Corners with equal position, texture and normal indices share one vertex. The map stores
        // the index the vertex is about to get, so Emit has to follow before anything else is
        // appended. If Emit fails the parse ends, and the entry is not used again.
        auto [it, fresh] = shared_.try_emplace(corner, std::uint32_t(out_.vertices.size()));
        id = it->second;
        if (fresh && !Emit(corner, normals_[std::size_t(corner.n)])) return false;
      } else {
        // A flat-shaded corner belongs to its face alone.
        id = std::uint32_t(out_.vertices.size());
        if (!Emit(corner, flat)) return false;
      }
      ids_.push_back(id);
    }
    // Fans from the first corner: five corners give (0,1,2), (0,2,3) and (0,3,4), in the order the
    // file lists them.
    for (std::size_t i = 1; i + 1 < ids_.size(); ++i) out_.indices.insert(out_.indices.end(), {ids_[0], ids_[i], ids_[i + 1]});
    return true;
  }

  bool Emit(const Corner& corner, const Vec3& normal) {
    if (out_.vertices.size() >= limits_.maxVertices) return Bad(Cat("model has more than ", limits_.maxVertices, " vertices"));
    Vertex v;
    v.position = positions_[std::size_t(corner.v)];
    // Normals in the file may have any length, so they are normalised here; a zero one becomes up
    // instead of dividing by zero.
    const float nl = glm::length(normal);
    v.normal = nl > 0 ? normal / nl : Vec3(0, 1, 0);
    if (corner.t >= 0) v.uv = Vec2(uvs_[std::size_t(corner.t)]);
    out_.vertices.push_back(v);
    return true;
  }

  std::string_view source_;
  MeshData& out_;
  const ObjLimits& limits_;
  int line_ = 0;
  std::string error_;
  // Texture coordinates are held as Vec3 with z = 0 so that ReadVec can fill all three lists.
  std::vector<Vec3> positions_, normals_, uvs_;
  std::vector<Corner> corners_;
  std::vector<std::uint32_t> ids_;
  std::unordered_map<Corner, std::uint32_t, CornerHash> shared_;
};

}  // namespace

bool ParseObj(std::string_view text, std::string_view source, MeshData& out, std::string& error,
              const ObjLimits& limits) {
  if (text.size() > limits.maxBytes) {
    error = Cat(source, ": ", text.size(), " bytes is over the limit of ", limits.maxBytes);
    return false;
  }
  // Parses into a local mesh so that `out` stays untouched on failure. The name is set after Run,
  // which resets the mesh when it starts.
  MeshData mesh;
  Parser parser(source, mesh, limits);
  if (!parser.Run(text, error)) return false;
  mesh.name = std::string(source);
  out = std::move(mesh);
  return true;
}

bool LoadObjFile(const std::string& path, MeshData& out, std::string& error, const ObjLimits& limits) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Cat(path, ": cannot open the model file");
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size < 0 || std::size_t(size) > limits.maxBytes) {
    error = Cat(path, ": ", size, " bytes is over the limit of ", limits.maxBytes);
    return false;
  }
  in.seekg(0);
  std::string text(std::size_t(size), '\0');
  if (!in.read(text.data(), size)) {
    error = Cat(path, ": cannot read the model file");
    return false;
  }
  return ParseObj(text, path, out, error, limits);
}

}  // namespace ks
