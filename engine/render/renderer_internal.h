// Internal state of the Renderer, shared by its source files. Not part of the interface.
#pragma once
#include "engine/core/log.h"
#include "engine/render/effect_vertex.h"
#include "engine/render/gl_program.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"

#include <GLES3/gl3.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ks::detail {

constexpr int kMaxLocalLights = 4;

struct MeshItem {
  const Mesh* mesh;
  const Material* material;
  Mat4 model;  // unused for parts
  Vec3 center;
  float radius;
  std::uint32_t layers;
  std::int32_t part;  // a part of a batch mesh, or -1
};

struct EffectItem {
  const LineStrip* line;  // one of line or emitter
  const ParticleEmitter* emitter;
  const Material* material;
  Vec3 center;
  float radius;
  std::uint32_t layers;
};

struct OpaqueEntry {
  const Material* material;
  const Mesh* mesh;      // the item's mesh or its stand-in at this size (Mesh::SetCoarser)
  std::uint32_t lights;  // which of the camera's local lights reach the item (bit i: light i)
  float depth;
  std::uint32_t item;
  std::int32_t part;  // of a batch mesh: the item's part or its stand-in; -1 otherwise
};

// A run of opaque entries drawn as one call: instanced, or for batch parts one list of their
// indices (a range of RendererState::partIndices).
struct OpaqueGroup {
  std::uint32_t first, count;            // entries of RendererState::opaque
  std::uint32_t firstInstance;           // instanced meshes
  std::uint32_t firstIndex, indexCount;  // batch parts
};

struct TransparentEntry {
  float distance2;
  bool isMesh;
  std::uint32_t item;
  const Mesh* mesh;   // meshes: as OpaqueEntry::mesh
  std::int32_t part;  // as OpaqueEntry::part
  std::uint32_t first;  // instance index (meshes), first vertex (effects), first index (parts)
  std::uint32_t count;  // vertices (effects), indices (parts)
  std::uint32_t lights;  // as OpaqueEntry::lights (meshes)
};

struct MeshUniforms {
  GLint viewProj, texST, color, emissive, specular, cameraPos, sunDir, sunColor, ambientSky, ambientGround;
  GLint lightPos, lightColor, lightSpot, fogParams, fogColor, texture, emissiveTexture;
  void Find(const GlProgram& p) {
    viewProj = p.Uniform("uViewProj");
    texST = p.Uniform("uTexST");
    color = p.Uniform("uColor");
    emissive = p.Uniform("uEmissive");
    specular = p.Uniform("uSpecular");
    cameraPos = p.Uniform("uCameraPos");
    sunDir = p.Uniform("uSunDir");
    sunColor = p.Uniform("uSunColor");
    ambientSky = p.Uniform("uAmbientSky");
    ambientGround = p.Uniform("uAmbientGround");
    lightPos = p.Uniform("uLightPos");
    lightColor = p.Uniform("uLightColor");
    lightSpot = p.Uniform("uLightSpot");
    fogParams = p.Uniform("uFogParams");
    fogColor = p.Uniform("uFogColor");
    texture = p.Uniform("uTexture");
    emissiveTexture = p.Uniform("uEmissiveTexture");
  }
};
struct SkyUniforms {  // shared by the dome, disc and star programs
  GLint viewProj, zenith, horizon, ground, disc, discColor, params, fog, pointScale;
  void Find(const GlProgram& p) {
    viewProj = p.Uniform("uViewProj");
    pointScale = p.Uniform("uPointScale");
    zenith = p.Uniform("uZenith");
    horizon = p.Uniform("uHorizon");
    ground = p.Uniform("uGround");
    disc = p.Uniform("uDisc");
    discColor = p.Uniform("uDiscColor");
    params = p.Uniform("uSkyParams");
    fog = p.Uniform("uSkyFog");
  }
};
struct EffectUniforms {
  GLint viewProj, texST, color, emissive, cameraPos, fogParams, fogColor, texture, light;
  void Find(const GlProgram& p) {
    viewProj = p.Uniform("uViewProj");
    texST = p.Uniform("uTexST");
    color = p.Uniform("uColor");
    emissive = p.Uniform("uEmissive");
    cameraPos = p.Uniform("uCameraPos");
    fogParams = p.Uniform("uFogParams");
    fogColor = p.Uniform("uFogColor");
    texture = p.Uniform("uTexture");
    light = p.Uniform("uLight");
  }
};

// One compiled variant of a program, built on first use.
template <class U> struct Variant {
  std::unique_ptr<GlProgram> program;
  U u{};
  bool failed = false;
  std::uint32_t cameraStamp = 0;  // the camera pass whose uniforms it holds
  std::uint32_t lightStamp = 0;   // the camera pass whose local lights it holds ...
  std::uint32_t lightSet = 0;     // ... and which of them (bits as OpaqueEntry::lights)
};

// Mesh variant keys: lit, specular, texture, emission map (one bit each), fog mode (two bits),
// local light count (0..4).
constexpr unsigned kMeshVariantCount = 5u << 6;
inline unsigned MeshKey(bool lit, int lights, bool specular, bool texture, bool emissiveMap, int fog) {
  if (!lit) {
    lights = 0;
    specular = false;
  }
  return unsigned(lit) | unsigned(specular) << 1 | unsigned(texture) << 2 | unsigned(emissiveMap) << 3 |
         unsigned(fog) << 4 | unsigned(lights) << 6;
}
inline bool ValidMeshKey(unsigned key) {
  const bool lit = key & 1;
  return key < kMeshVariantCount && (lit || ((key >> 6) == 0 && !(key & 2)));
}
inline std::string MeshDefines(unsigned key) {
  return Cat("#define KS_LIT ", key & 1, "\n#define KS_SPECULAR ", (key >> 1) & 1, "\n#define KS_TEXTURE ", (key >> 2) & 1,
             "\n#define KS_EMISSIVE_MAP ", (key >> 3) & 1, "\n#define KS_FOG ", (key >> 4) & 3, "\n#define KS_LIGHTS ",
             key >> 6, "\n");
}

inline Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
inline Vec3 Rgb(const Color& c, float scale) { return Vec3(c.r, c.g, c.b) * scale; }

inline float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

inline void SetBlend(BlendMode mode) {
  if (mode == BlendMode::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// A soft round puff, white with alpha falling to the rim.
Image MakeSoftDisc(int size);
// GL's first row is the bottom one; ours is the top. Flips into `scratch` and returns it.
const std::uint8_t* FlipRows(const std::uint8_t* src, int width, int height, int bpp, std::vector<std::uint8_t>& scratch);

struct RendererState {
  std::vector<Variant<MeshUniforms>> meshVariants = std::vector<Variant<MeshUniforms>>(kMeshVariantCount);
  Variant<SkyUniforms> skyDome, skyDisc, skyStars;
  Variant<EffectUniforms> effectVariants[4];  // by fog mode
  std::uint32_t cameraSerial = 0;
  GLuint instanceVbo = 0, effectVbo = 0, effectVao = 0;
  GLuint partIbo = 0;  // each camera's index lists of batch parts
  GLuint skyVao = 0;  // no attributes: the disc is made from gl_VertexID
  GLuint domeVao = 0, domeVbo = 0, domeIbo = 0, starVao = 0, starVbo = 0;
  GLsizei domeIndexCount = 0, starCount = 0;

  int screenWidth = 0, screenHeight = 0;
  bool inFrame = false;
  std::vector<MeshItem> items;
  std::vector<EffectItem> effects;
  std::vector<Light> lights;

  // Per-camera scratch, kept between frames.
  std::vector<OpaqueEntry> opaque;
  std::vector<OpaqueGroup> groups;
  std::vector<TransparentEntry> transparent;
  std::vector<Mat4> instances;
  std::vector<std::uint32_t> partIndices;
  std::uint32_t identityInstance = 0;  // where this camera's instances hold an identity matrix
  std::vector<EffectVertex> effectVertices;
  std::vector<std::uint32_t> particleOrder;
  std::vector<std::pair<float, const Light*>> lightChoice;
  std::vector<const Camera*> cameraOrder;
  std::vector<std::uint8_t> uploadScratch;

  // Camera-constant uniform values, computed once per camera.
  struct LightBlock {
    Vec3 sunDir{0, 1, 0}, sunColor{0}, ambientSky{0}, ambientGround{0};
    int count = 0;
    Vec4 pos[kMaxLocalLights], color[kMaxLocalLights], spot[kMaxLocalLights];
    // Where each light reaches, for choosing the lights of each item: position and range,
    // and for spots the direction with the cone's half angle (cosine and sine).
    struct Reach {
      Vec3 position{0};
      float range = 0;
      Vec3 direction{0, -1, 0};
      float cosHalf = -1, sinHalf = 0;
      bool spot = false;
    } reach[kMaxLocalLights];
    Vec4 fogParams{0};
    Vec3 fogColor{0};
    Vec3 effectLight{1};
  } block;

  std::set<std::string> warned;
  void WarnOnce(const std::string& text) {
    if (warned.size() < 256 && warned.insert(text).second) Log::Warning(text);
  }

  // Builds a variant on its first use; null if it does not build (logged once).
  template <class U>
  Variant<U>* Build(Variant<U>& v, const char* name, const std::string& defines, const char* vs, const char* fs,
                    std::string* errorOut) {
    auto p = std::make_unique<GlProgram>();
    std::string error;
    if (!p->Build(name, defines, vs, fs, error)) {
      v.failed = true;
      Log::Error(error);
      if (errorOut) *errorOut = error;
      return nullptr;
    }
    v.u.Find(*p);
    glUseProgram(p->Id());
    if constexpr (!std::is_same_v<U, SkyUniforms>) glUniform1i(v.u.texture, 0);
    if constexpr (std::is_same_v<U, MeshUniforms>) glUniform1i(v.u.emissiveTexture, 1);
    v.program = std::move(p);
    return &v;
  }
  // The defines text is made only when a variant is built, so a lookup allocates nothing.
  Variant<MeshUniforms>* MeshVariant(unsigned key, std::string* error = nullptr) {
    Variant<MeshUniforms>& v = meshVariants[key];
    if (v.program || v.failed) return v.program ? &v : nullptr;
    return Build(v, "mesh", MeshDefines(key), shaders::kMeshVertex, shaders::kMeshFragment, error);
  }
  // The three sky programs, built together.
  bool BuildSky(std::string* error) {
    auto one = [&](Variant<SkyUniforms>& v, const char* name, const char* vs, const char* fs) {
      return v.program || (!v.failed && Build(v, name, "", vs, fs, error));
    };
    return one(skyDome, "sky dome", shaders::kSkyDomeVertex, shaders::kSkyDomeFragment) &&
           one(skyDisc, "sky disc", shaders::kSkyDiscVertex, shaders::kSkyDiscFragment) &&
           one(skyStars, "sky stars", shaders::kSkyStarsVertex, shaders::kSkyStarsFragment);
  }
  Variant<EffectUniforms>* EffectVariant(int fog, std::string* error = nullptr) {
    Variant<EffectUniforms>& v = effectVariants[fog & 3];
    if (v.program || v.failed) return v.program ? &v : nullptr;
    return Build(v, "effect", Cat("#define KS_FOG ", fog & 3, "\n"), shaders::kEffectVertex, shaders::kEffectFragment,
                 error);
  }
};

// Uploads the sky dome (unit directions, rings crowded toward the horizon) and the star field.
void BuildSkyGeometry(RendererState& d);

}  // namespace ks::detail
