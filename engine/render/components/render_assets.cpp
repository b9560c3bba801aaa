/*
 * Turns asset names into textures, meshes, materials and render textures held on the CPU. One
 * loader per asset type is registered on the engine's store; a loader checks the name, builds a
 * path under the assets folder, reads the file, and returns null with an error text when something
 * fails. The material loader goes back to the same store for the textures a material names, so one
 * load can set off others. Built-in shapes bypass the store and come from a fixed table, while
 * procedural textures sit in a process-wide map behind a mutex.
 */
#include "engine/render/components/render_assets.h"

#include <cmath>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/data/json_value.h"
#include "engine/render/obj_reader.h"

namespace ks {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Copies the whole asset: the texture links are shared pointers and so stay shared, while the
// Material values become the clone's own. The resolve marks are wiped so that the render system
// brings the clone up to date on its own account and does not take over the source's last frame.
std::shared_ptr<MaterialAsset> MaterialAsset::Clone(std::string name) const {
  auto copy = std::make_shared<MaterialAsset>(*this);
  copy->SetName(name);
  copy->material.name = std::move(name);
  copy->resolvedFrame = 0;
  copy->resolvedBy = nullptr;
  return copy;
}

// ---- procedural textures

namespace {

struct ProceduralTexture {
  TextureMaker make;
  TextureOptions options;
};

// Function-local statics are built on first use, so a registration made while another source
// file's globals are being initialised still finds the mutex and the map ready.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, ProceduralTexture>& Procedural() {
  static std::map<std::string, ProceduralTexture> r;
  return r;
}

// Copies the entry out under the lock, so the maker runs later with the lock released. A slow
// maker then holds nobody up, and one that registers a texture itself does not deadlock on this
// non-recursive mutex.
bool FindProcedural(const std::string& name, ProceduralTexture& out) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Procedural().find(name);
  if (it == Procedural().end()) return false;
  out = it->second;
  return true;
}

}  // namespace

void RegisterProceduralTexture(std::string name, TextureMaker make, TextureOptions options) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Must come before the name is moved into the map on the next line.
  if (options.name.empty()) options.name = name;
  Procedural()[std::move(name)] = {std::move(make), std::move(options)};
}

// ---- primitives

namespace {
// The lambdas below capture nothing and so convert to this plain function pointer; the table holds
// recipes, and no mesh is built until `make` is called.
struct Primitive {
  const char* name;
  MeshData (*make)();
};
// The one list of shape names: a row added here becomes known to IsPrimitiveName, MakePrimitive
// and FindBuiltInShape together. Names match exactly, so "cube" is not found.
const Primitive kPrimitives[] = {
    {"Cube", [] { return MakeCube(1); }},
    {"Sphere", [] { return MakeSphere(0.5f); }},
    {"Cylinder", [] { return MakeCylinder(0.5f, 1); }},
    {"Capsule", [] { return MakeCapsule(0.5f, 2); }},
    {"Plane", [] { return MakePlane(1, 1); }},
    {"Quad", [] { return MakeQuad(1, 1); }},
    {"Wedge", [] { return MakeWedge(); }},
};
}  // namespace

bool IsPrimitiveName(std::string_view name) {
  for (const Primitive& p : kPrimitives)
    if (name == p.name) return true;
  return false;
}

// Builds a new mesh on every call; FindBuiltInShape is the way to a kept one.
MeshData MakePrimitive(std::string_view name) {
  for (const Primitive& p : kPrimitives)
    if (name == p.name) {
      MeshData d = p.make();
      d.name = p.name;
      return d;
    }
  return {};
}

std::vector<PrimitiveDetail> MakePrimitiveDetails(std::string_view name) {
  if (name != "Sphere") return {};
  // The sphere's outline is a polygon of 24 sides (16 rings) inscribed in its circle, which
  // falls short of the circle by r (1 - cos(pi / n)). With 16 sides and 10 rings it falls
  // short by under half a pixel more than that while the radius is below 40 pixels, and with
  // 10 sides and 6 rings while it is below 12: a tree crown of 2.5 m radius in the chase
  // view goes over to the first past about 40 m, to the second past about 130 m.
  std::vector<PrimitiveDetail> out;
  // The limits worked through: at 40 pixels, 16 sides fall short by 40 x 0.0192 = 0.77 pixels
  // against 40 x 0.0086 = 0.34 for 24 sides, a gap of 0.43. At 12 pixels, 10 sides fall short by
  // 0.59 against 0.10, a gap of 0.48. Keep the limits falling, since the render system links each
  // level to the one before it.
  out.push_back({MakeSphere(0.5f, 16, 10), 40});
  out.push_back({MakeSphere(0.5f, 10, 6), 12});
  for (PrimitiveDetail& d : out) d.data.name = "Sphere (coarser)";
  return out;
}

// The first call builds all the shapes, whichever is asked for, and other threads that arrive
// meanwhile wait for it. The list is never changed afterwards, so the returned pointers hold until
// the process ends. The keys are views of the string literals in kPrimitives.
const BuiltInShape* FindBuiltInShape(std::string_view name) {
  static const std::vector<std::pair<std::string_view, BuiltInShape>> shapes = [] {
    std::vector<std::pair<std::string_view, BuiltInShape>> all;
    for (const Primitive& p : kPrimitives) all.push_back({p.name, BuiltInShape{MakePrimitive(p.name), MakePrimitiveDetails(p.name)}});
    return all;
  }();
  for (const auto& [n, shape] : shapes)
    if (n == name) return &shape;
  return nullptr;
}

// ---- material files

namespace {

// Goes by way of the generic Value: the type's description guides the JSON reading, then the Value
// is turned into a Color. A material file thus accepts whatever colour forms that shared reader
// does.
bool ReadColor(const json& j, Color& out, std::string& error) {
  Value v;
  JsonReadContext ctx;
  if (!JsonToValue(j, TypeTraits<Color>::Desc(), ctx, v, error)) return false;
  if (!TypeTraits<Color>::From(v, out, error)) return false;
  return true;
}

bool ReadVec2(const json& j, Vec2& out, std::string& error) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
    error = "expected [x, y]";
    return false;
  }
  Vec2 v(j[0].get<float>(), j[1].get<float>());
  // Checked after the narrowing to float, because a number such as 1e39 is finite as a double but
  // too large for a float. `out` is written only once both parts have passed.
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
    error = "expected finite numbers";
    return false;
  }
  out = v;
  return true;
}

bool ReadBool(const json& j, bool& out, std::string& error) {
  if (!j.is_boolean()) {
    error = "expected true or false";
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadNumber(const json& j, float lo, float hi, float& out, std::string& error) {
  if (!j.is_number()) {
    error = "expected a number";
    return false;
  }
  const double d = j.get<double>();
  // Phrased as "not inside" so that NaN, which fails both comparisons, would be refused too. Both
  // bounds are allowed: with 0 to 16, 16 passes and 16.5 does not.
  if (!(d >= lo && d <= hi)) {
    error = Cat("expected a number from ", lo, " to ", hi, ", got ", d);
    return false;
  }
  out = float(d);
  return true;
}

bool ReadName(const json& j, std::string& out, std::string& error) {
  if (!j.is_string()) {
    error = "expected a name";
    return false;
  }
  out = j.get<std::string>();
  return IsSafeDataName(out, error);
}

// The type of the target pointer picks the asset type, so "texture" and "renderTexture" share this
// code yet ask for different kinds of asset. The name is checked before the store is asked. On a
// failed load `out` is left null.
template <class A> bool LoadNamed(const json& j, AssetStore& assets, std::shared_ptr<A>& out, std::string& error) {
  std::string name;
  if (!ReadName(j, name, error)) return false;
  out = assets.Get<A>(name, &error);
  return out != nullptr;
}

}  // namespace

// Starts from a default material and lets each key overwrite one setting, so keys left out keep
// their defaults. The first bad key ends the read, and the half-filled asset is dropped rather
// than returned.
std::shared_ptr<MaterialAsset> ReadMaterialJson(std::string_view text, const std::string& file, AssetStore& assets,
                                                std::string& error) {
  // With exceptions off, bad text gives a discarded value instead of a throw. Comments in the file
  // are accepted.
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) {
    error = Cat(file, ": not valid JSON");
    return nullptr;
  }
  if (!doc.is_object()) {
    error = Cat(file, ": expected a JSON object of material settings");
    return nullptr;
  }
  auto asset = std::make_shared<MaterialAsset>();
  Material& m = asset->material;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    // Holds the bare reason; the file and key are put in front of it in one place after the
    // branches.
    std::string why;
    bool ok = true;
    if (key == "color") ok = ReadColor(v, m.color, why);
    else if (key == "emissive") ok = ReadColor(v, m.emissive, why);
    else if (key == "texture") ok = LoadNamed(v, assets, asset->texture, why);
    else if (key == "emissiveTexture") ok = LoadNamed(v, assets, asset->emissiveTexture, why);
    else if (key == "renderTexture") ok = LoadNamed(v, assets, asset->renderTexture, why);
    else if (key == "textureScale") ok = ReadVec2(v, m.textureScale, why);
    else if (key == "textureOffset") ok = ReadVec2(v, m.textureOffset, why);
    else if (key == "lit") ok = ReadBool(v, m.lit, why);
    else if (key == "doubleSided") ok = ReadBool(v, m.doubleSided, why);
    else if (key == "receivesFog") ok = ReadBool(v, m.receivesFog, why);
    else if (key == "specular") ok = ReadNumber(v, 0, 16, m.specular, why);
    else if (key == "shininess") ok = ReadNumber(v, 1, 1024, m.shininess, why);
    else if (key == "transparent") {
      bool t = false;
      ok = ReadBool(v, t, why);
      // True only lifts Opaque to Alpha and leaves another blend mode alone, while false goes back
      // to Opaque. A file giving both keys would thus mix two answers, so the check after the loop
      // refuses it.
      if (ok && t && m.blend == BlendMode::Opaque) m.blend = BlendMode::Alpha;
      if (ok && !t) m.blend = BlendMode::Opaque;
    } else if (key == "blend") {
      // A value that is not a string ends in the same error as a misspelt mode.
      const std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s == "Opaque") m.blend = BlendMode::Opaque;
      else if (s == "Alpha") m.blend = BlendMode::Alpha;
      else if (s == "Additive") m.blend = BlendMode::Additive;
      else ok = false, why = "expected \"Opaque\", \"Alpha\" or \"Additive\"";
    } else if (key == "kind") {
      const std::string s = v.is_string() ? v.get<std::string>() : "";
      if (s == "Surface") m.kind = MaterialKind::Surface;
      else if (s == "Sky") m.kind = MaterialKind::Sky;
      else ok = false, why = "expected \"Surface\" or \"Sky\"";
    } else {
      error = Cat(file, ": unknown key '", key, "'");
      return nullptr;
    }
    if (!ok) {
      error = Cat(file, ": ", key, ": ", why);
      return nullptr;
    }
  }
  // Comes after the loop, so a bad value in either key is reported first, under its own name.
  if (doc.contains("transparent") && doc.contains("blend")) {
    error = Cat(file, ": give either \"transparent\" or \"blend\", not both");
    return nullptr;
  }
  return asset;
}

std::shared_ptr<RenderTextureAsset> ReadRenderTextureJson(std::string_view text, const std::string& file, std::string& error) {
  json doc = json::parse(text.begin(), text.end(), nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    error = Cat(file, ": expected a JSON object {\"width\": W, \"height\": H}");
    return nullptr;
  }
  int size[2] = {0, 0};
  const char* keys[2] = {"width", "height"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "width" && it.key() != "height") {
      error = Cat(file, ": unknown key '", it.key(), "'");
      return nullptr;
    }
  for (int i = 0; i < 2; ++i) {
    // Asks `contains` first, because operator[] on a non-const object would insert a null under a
    // missing key.
    const json* v = doc.contains(keys[i]) ? &doc[keys[i]] : nullptr;
    // The order matters: present, then whole number, then range, so `get` is not called on a
    // missing or non-numeric value. 256.0 counts as a fraction in this JSON type and is refused.
    // The range is tested in 64 bits, so a huge number cannot wrap into a valid size when it is
    // cut to int below.
    if (!v || !v->is_number_integer() || v->get<long long>() < 1 || v->get<long long>() > RenderTextureAsset::kMaxSize) {
      error = Cat(file, ": ", keys[i], ": expected a whole number from 1 to ", RenderTextureAsset::kMaxSize);
      return nullptr;
    }
    size[i] = int(v->get<long long>());
  }
  return std::make_shared<RenderTextureAsset>(size[0], size[1]);
}

// ---- loaders

void InstallRenderLoaders(Engine& engine, const fs::path& dataRoot) {
  const fs::path assetsDir = dataRoot / "assets";
  // The loaders run long after this call returns, so they hold the folder by value. The material
  // loader also keeps this pointer, which means the store must stay at its address.
  AssetStore* store = &engine.assets();

  store->RegisterLoader(TextureAsset::kAssetType, [assetsDir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    if (!IsSafeDataName(name, error)) return nullptr;
    const fs::path file = assetsDir / "textures" / (name + ".png");
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as absent and
    // falls through to the procedural lookup. A PNG that exists but cannot be read is an error,
    // and no procedural texture of that name covers for it.
    if (fs::exists(file, ec)) {
      Image img;
      if (!ReadPng(file.string(), img, error)) return nullptr;
      TextureOptions o;
      o.name = name;
      return std::make_shared<TextureAsset>(std::move(img), o);
    }
    ProceduralTexture p;
    if (FindProcedural(name, p)) {
      Image img = p.make();
      // A maker is caller-supplied code, so its picture is checked here: a three-channel image,
      // for one, would break the RGBA layout that TextureAsset promises.
      if (img.Empty() || img.channels != 4) {
        error = Cat("procedural texture '", name, "' made no RGBA picture");
        return nullptr;
      }
      return std::make_shared<TextureAsset>(std::move(img), p.options);
    }
    error = Cat("no texture '", name, "': ", file.generic_string(), " does not exist and no procedural texture has that name");
    return nullptr;
  });

  store->RegisterLoader(MeshAsset::kAssetType, [assetsDir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    if (!IsSafeDataName(name, error)) return nullptr;
    MeshData data;
    if (!LoadObjFile((assetsDir / "models" / (name + ".obj")).string(), data, error)) return nullptr;
    data.name = name;
    // Done before the asset is made, since the MeshAsset constructor computes the bounds from this
    // data at once.
    if (std::string bad = ValidateMesh(data); !bad.empty()) {
      error = bad;
      return nullptr;
    }
    return std::make_shared<MeshAsset>(std::move(data));
  });

  store->RegisterLoader(MaterialAsset::kAssetType,
                        [assetsDir, store](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
                          if (!IsSafeDataName(name, error)) return nullptr;
                          const fs::path file = assetsDir / "materials" / (name + ".material.json");
                          std::string text;
                          if (!ReadTextFile(file, text, error)) return nullptr;
                          auto m = ReadMaterialJson(text, file.generic_string(), *store, error);
                          // A material file cannot name itself, as "name" would be an unknown key,
                          // so the material takes its asset name.
                          if (m) m->material.name = name;
                          return m;
                        });

  // Reads a size and no pixels; the picture itself is created on the GPU when the render system
  // first needs it.
  store->RegisterLoader(RenderTextureAsset::kAssetType,
                        [assetsDir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
                          if (!IsSafeDataName(name, error)) return nullptr;
                          const fs::path file = assetsDir / "textures" / (name + ".rendertexture.json");
                          std::string text;
                          if (!ReadTextFile(file, text, error, 4096)) return nullptr;
                          return ReadRenderTextureJson(text, file.generic_string(), error);
                        });
}

}  // namespace ks
