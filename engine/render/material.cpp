/*
 * Builds preset sky materials and stores materials under their names. Both makers switch the kind
 * to Sky and turn lighting off; the night one then overwrites every sky parameter, so a change to
 * the SkyParams defaults reaches the day sky and leaves the night one alone. Get runs Find and
 * adds a warning on a miss.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"

namespace ks {

std::shared_ptr<Material> MakeDaySkyMaterial(std::string name) {
  auto m = std::make_shared<Material>(std::move(name));
  m->kind = MaterialKind::Sky;
  m->lit = false;
  return m;  // SkyParams defaults are the day sky
}

std::shared_ptr<Material> MakeNightSkyMaterial(std::string name) {
  auto m = std::make_shared<Material>(std::move(name));
  m->kind = MaterialKind::Sky;
  m->lit = false;
  SkyParams& s = m->sky;
  s.zenith = {0.012f, 0.018f, 0.045f, 1};
  s.horizon = {0.10f, 0.11f, 0.15f, 1};
  s.ground = {0.06f, 0.06f, 0.07f, 1};
  s.gradientExponent = 0.45f;
  s.discDirection = {-0.35f, 0.5f, 0.79f};
  s.discColor = {0.92f, 0.94f, 1.0f, 1};
  s.discSize = 1.3f;
  s.glow = 0.12f;
  s.glowExponent = 24;
  s.stars = 0.8f;
  s.horizonFog = 0.5f;
  return m;
}

bool MaterialLibrary::Add(std::shared_ptr<Material> material) {
  if (!material || material->name.empty()) {
    Log::Warning("MaterialLibrary: a material needs a name to be added");
    return false;
  }
  // Copied because the key is moved into the map; moving the material's own name would leave it
  // emptied.
  std::string key = material->name;
  byName_[std::move(key)] = std::move(material);
  return true;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<Material> MaterialLibrary::Get(std::string_view name) const {
  auto m = Find(name);
  if (!m) Log::Warning("no material named '", name, "'");
  return m;
}

}  // namespace ks
