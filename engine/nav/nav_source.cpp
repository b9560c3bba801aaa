/*
 * Reads navigation source files, either a JSON description or an OBJ mesh, into a NavGeometry and,
 * for JSON, the bake settings. ReadNavSource picks the parser by extension, and the JSON parser
 * calls the OBJ parser for each entry of its "meshes" list. Small helpers check one value each,
 * and the first fault ends the whole read with a message saying where it is. Results are appended
 * as they are parsed, so after a failure the geometry still holds what came before the fault.
 */
#include "engine/nav/nav_source.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace ks {

namespace {

using Json = nlohmann::json;

bool ReadText(const std::filesystem::path& file, std::string* text, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  // The comma form stores the message and then returns false, so error must not be null, here and
  // in the functions below.
  if (!in) return *error = Cat(file.string(), ": cannot open"), false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Every check names where it is: "city.json: obstacles[3].size: ...".
struct Where {
  // A view, not a copy: the name must outlive each Where made from it.
  std::string_view file;
  std::string path;
  std::string Say(std::string_view what) const { return Cat(file, ": ", path, ": ", what); }
};

bool Number(const Json& j, const Where& w, float* out, std::string* error) {
  if (!j.is_number()) return *error = w.Say("is not a number"), false;
  const double v = j.get<double>();
  // Tested as a double, before the narrowing to float, so the limit applies to the value as it was
  // written.
  if (!std::isfinite(v) || std::abs(v) > 1e7) return *error = w.Say("is not a finite coordinate"), false;
  *out = float(v);
  return true;
}

bool Vector(const Json& j, const Where& w, std::size_t n, float* out, std::string* error) {
  if (!j.is_array() || j.size() != n) return *error = w.Say(Cat("is not a list of ", n, " numbers")), false;
  for (std::size_t i = 0; i < n; ++i)
    if (!Number(j[i], Where{w.file, Cat(w.path, "[", i, "]")}, &out[i], error)) return false;
  return true;
}

// Checks both ways: a key outside `allowed` is refused, so a misspelt field is reported instead of
// ignored, and each allowed key must be present except yaw and area.
bool Fields(const Json& j, const Where& w, std::initializer_list<std::string_view> allowed, std::string* error) {
  if (!j.is_object()) return *error = w.Say("is not an object"), false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    if (!known) return *error = w.Say(Cat("unknown field \"", it.key(), "\"")), false;
  }
  for (std::string_view a : allowed) {
    if (a != "yaw" && a != "area" && !j.contains(std::string(a))) return *error = w.Say(Cat("missing field \"", a, "\"")), false;
  }
  return true;
}

// An area by name: "Road", "Park", ...
bool Area(const Json& j, const Where& w, NavArea* out, std::string* error) {
  if (!j.is_string() || !NavAreaFromName(j.get<std::string>(), out)) {
    return *error = w.Say(Cat(j.dump(), " is not an area (", NavAreaList(), ")")), false;
  }
  return true;
}

// {center, size, yaw[, area]} with a size of `dims` positive numbers; `area` null: no area
// field allowed (obstacles).
bool Shape(const Json& j, const Where& w, int dims, Vec3* center, Vec3* size, float* yaw, NavArea* area,
           std::string* error) {
  if (area ? !Fields(j, w, {"center", "size", "yaw", "area"}, error) : !Fields(j, w, {"center", "size", "yaw"}, error)) {
    return false;
  }
  if (area) {
    *area = NavArea::Road;
    if (j.contains("area") && !Area(j["area"], Where{w.file, w.path + ".area"}, area, error)) return false;
  }
  float c[3], s[3] = {0, 0, 0};
  // Fields has confirmed that center and size exist; operator[] on a const object must not be
  // given a missing key.
  if (!Vector(j["center"], Where{w.file, w.path + ".center"}, 3, c, error)) return false;
  // With dims 2 the list means x and z: [10, 4] ends up as (10, 0, 4).
  if (!Vector(j["size"], Where{w.file, w.path + ".size"}, std::size_t(dims), s, error)) return false;
  for (int i = 0; i < dims; ++i)
    if (s[i] <= 0) return *error = w.Say("size must be positive"), false;
  *yaw = 0;
  if (j.contains("yaw") && !Number(j["yaw"], Where{w.file, w.path + ".yaw"}, yaw, error)) return false;
  *center = {c[0], c[1], c[2]};
  *size = dims == 2 ? Vec3(s[0], 0, s[1]) : Vec3(s[0], s[1], s[2]);
  return true;
}

// Values go straight into *s, so fields the file leaves out keep what the caller put there, and
// after a failure those already read stay changed.
bool Settings(const Json& j, const Where& w, NavBuildSettings* s, std::string* error) {
  if (!j.is_object()) return *error = w.Say("is not an object"), false;
  struct Field {
    const char* name;
    float* value;
  };
  const Field fields[] = {
      {"cellSize", &s->cellSize},
      {"cellHeight", &s->cellHeight},
      {"agentHeight", &s->agentHeight},
      {"agentRadius", &s->agentRadius},
      {"agentMaxClimb", &s->agentMaxClimb},
      {"agentMaxSlope", &s->agentMaxSlope},
      {"tileSize", &s->tileSize},
      {"minRegionArea", &s->minRegionArea},
      {"mergeRegionArea", &s->mergeRegionArea},
      {"edgeMaxLength", &s->edgeMaxLength},
      {"edgeMaxError", &s->edgeMaxError},
      {"detailSampleDistance", &s->detailSampleDistance},
      {"detailSampleMaxError", &s->detailSampleMaxError},
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Field* f = nullptr;
    for (const Field& c : fields)
      if (it.key() == c.name) f = &c;
    if (!f) return *error = w.Say(Cat("unknown field \"", it.key(), "\"")), false;
    if (!Number(*it, Where{w.file, Cat(w.path, ".", it.key())}, f->value, error)) return false;
  }
  // Runs after the loop because some limits tie two fields together, such as agentHeight and
  // cellHeight.
  if (std::string why = ValidateNavBuildSettings(*s); !why.empty()) return *error = w.Say(why), false;
  return true;
}

bool ParseIndex(std::string_view token, int vertexCount, int* out) {
  const std::string_view digits = token.substr(0, token.find('/'));  // "7/2/5": the vertex is 7
  int v = 0;
  // The whole of digits must be consumed, so "7x" fails, as does the empty string left from "/2".
  // Zero is refused because OBJ counts from 1.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || v == 0) return false;
  *out = v > 0 ? v - 1 : vertexCount + v;  // negative indices count back from the last vertex
  // With 8 vertices, 8 and -1 both give 7 and -8 gives 0, while 9 gives 8 and -9 gives -1, which
  // are out of range.
  return *out >= 0 && *out < vertexCount;
}

}  // namespace

bool ParseObj(std::string_view text, std::string_view name, NavGeometry* g, std::string* error) {
  // Indices in the text count only this text's vertices; base shifts them past what g already
  // holds, so several meshes can share one geometry.
  const int base = g->VertexCount();
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") {
      double x, y, z;
      if (!(ls >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        return *error = Cat(name, ":", lineNo, ": a vertex needs three finite numbers"), false;
      }
      g->verts.insert(g->verts.end(), {float(x), float(y), float(z)});
    } else if (tag == "f") {
      std::vector<int> face;
      std::string token;
      // Counts the vertices read so far, so a face can refer only to vertices above it, and -1 is
      // the latest one.
      const int local = g->VertexCount() - base;
      while (ls >> token) {
        int idx = 0;
        if (!ParseIndex(token, local, &idx)) {
          return *error = Cat(name, ":", lineNo, ": face index \"", token, "\" is not one of ", local, " vertices"), false;
        }
        face.push_back(base + idx);
      }
      if (face.size() < 3) return *error = Cat(name, ":", lineNo, ": a face needs three vertices"), false;
      // Fans the face out from its first corner, which suits convex faces: corners 0 to 4 give
      // (0,1,2), (0,2,3), (0,3,4).
      for (std::size_t i = 1; i + 1 < face.size(); ++i) g->tris.insert(g->tris.end(), {face[0], face[i], face[i + 1]});
    }
  }
  return true;
}

bool ParseNavSourceJson(std::string_view text, const std::filesystem::path& base, std::string_view name,
                        NavGeometry* g, NavBuildSettings* settings, std::string* error) {
  Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return *error = Cat(name, ": not valid JSON"), false;
  const Where top{name, "(top)"};
  if (!root.is_object()) return *error = top.Say("is not an object"), false;
  // nlohmann::json keeps object keys sorted, so boxes are added before meshes and meshes before
  // quads, whatever their order in the text.
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    if (key == "settings") {
      if (!Settings(*it, Where{name, "settings"}, settings, error)) return false;
      continue;
    }
    if (key != "quads" && key != "boxes" && key != "obstacles" && key != "meshes") {
      return *error = top.Say(Cat("unknown field \"", key, "\"")), false;
    }
    if (!it->is_array()) return *error = Where{name, key}.Say("is not a list"), false;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const Json& item = (*it)[i];
      const Where w{name, Cat(key, "[", i, "]")};
      if (key == "meshes") {
        if (!item.is_string()) return *error = w.Say("is not a file name"), false;
        const std::filesystem::path obj = base / item.get<std::string>();
        std::string objText;
        // Puts the list entry in front, as in "city.json: meshes[0]: ...". ParseObj's errors go
        // out unchanged, since they already name the OBJ and its line.
        if (!ReadText(obj, &objText, error)) return *error = w.Say(*error), false;
        if (!ParseObj(objText, obj.string(), g, error)) return false;
        continue;
      }
      Vec3 center, size;
      float yaw = 0;
      NavArea area = NavArea::Road;
      // Passing no area pointer for obstacles makes Shape reject an area field there.
      const bool walkable = key != "obstacles";
      if (!Shape(item, w, key == "quads" ? 2 : 3, &center, &size, &yaw, walkable ? &area : nullptr, error)) return false;
      if (key == "quads") {
        g->AddQuad(center, size.x, size.z, yaw, area);
      } else {
        // The file gives full sizes and NavBox takes halves: (4, 2, 6) becomes (2, 1, 3).
        const NavBox box{center, size * 0.5f, yaw};
        key == "boxes" ? g->AddBox(box, area) : g->AddObstacle(box);
      }
    }
  }
  return true;
}

bool ReadNavSource(const std::filesystem::path& file, NavGeometry* g, NavBuildSettings* settings, std::string* error) {
  std::string text;
  if (!ReadText(file, &text, error)) return false;
  std::string ext = file.extension().string();
  // tolower is undefined for negative char values, hence the cast; ".OBJ" and ".obj" are treated
  // alike.
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  // This branch leaves *settings as it was; any other extension is parsed as JSON.
  if (ext == ".obj") return ParseObj(text, file.string(), g, error);
  return ParseNavSourceJson(text, file.parent_path(), file.string(), g, settings, error);
}

}  // namespace ks
