// Materials: how a surface, a line, a particle or the sky is shaded.
// A Material is shared by every renderer item that points at it (std::shared_ptr), so a
// change of its colour or texture offset shows on all of them in the next frame; the renderer
// reads it at draw time and never copies it. A MaterialLibrary finds materials by name, for
// data that names them ("DaySky"). Depends on math and Texture; touches no GL.
#pragma once
#include "engine/core/math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ks {

class Texture;

enum class BlendMode { Opaque, Alpha, Additive };
enum class MaterialKind { Surface, Sky };

// A procedural sky: a vertical gradient, a sun or moon disc with a glow, and stars.
struct SkyParams {
  Color zenith{0.22f, 0.42f, 0.78f, 1};
  Color horizon{0.66f, 0.78f, 0.88f, 1};
  Color ground{0.36f, 0.38f, 0.40f, 1};
  float gradientExponent = 0.55f;  // below 1 the zenith colour takes over quickly above the horizon
  Vec3 discDirection{0.45f, 0.42f, 0.79f};  // toward the sun or moon; normalised when drawn
  Color discColor{1.0f, 0.96f, 0.85f, 1};
  float discSize = 1.6f;   // angular radius, degrees
  float glow = 0.35f;      // strength of the halo around the disc
  float glowExponent = 10;  // higher: a tighter halo
  float stars = 0;          // 0: none, 1: a dense field
  float horizonFog = 0.6f;  // how far the fog colour (when fog is on) tints the horizon band
};

struct Material {
  explicit Material(std::string name_ = {}) : name(std::move(name_)) {}

  std::string name;
  MaterialKind kind = MaterialKind::Surface;
  Color color{1, 1, 1, 1};
  std::shared_ptr<Texture> texture;  // null: plain colour
  Vec2 textureScale{1, 1};
  Vec2 textureOffset{0, 0};  // scrolled by the game for moving signs and the route line
  Color emissive{0, 0, 0, 1};  // added after lighting (rgb); glows at night
  std::shared_ptr<Texture> emissiveTexture;  // masks the emission (lit windows); null: everywhere
  bool lit = true;
  BlendMode blend = BlendMode::Opaque;
  bool doubleSided = false;
  bool receivesFog = true;
  float specular = 0;    // strength of the sun's highlight
  float shininess = 32;  // its tightness
  SkyParams sky;         // used when kind is Sky

  bool Transparent() const { return blend != BlendMode::Opaque; }
};

std::shared_ptr<Material> MakeDaySkyMaterial(std::string name = "DaySky");
std::shared_ptr<Material> MakeNightSkyMaterial(std::string name = "NightSky");

class MaterialLibrary {
public:
  // Adds or replaces the material under its own name; an unnamed material is refused.
  bool Add(std::shared_ptr<Material> material);
  // Null when absent.
  std::shared_ptr<Material> Find(std::string_view name) const;
  // As Find, with one log line when the name is unknown.
  std::shared_ptr<Material> Get(std::string_view name) const;
  std::size_t Size() const { return byName_.size(); }

private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName_;
};

}  // namespace ks
