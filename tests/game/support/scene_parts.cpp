#include "tests/game/support/scene_parts.h"

#include "engine/core/log.h"

namespace ks::test {

Object* Add(Object* parent, const std::string& name, bool active) {
  auto o = std::make_unique<Object>(name);
  o->SetActive(active);
  return parent->AddChild(std::move(o));
}

std::unique_ptr<Object> Root(const std::string& name, bool active) {
  auto o = std::make_unique<Object>(name);
  o->SetActive(active);
  return o;
}

std::string MarkerName(int stage, int level, const char* what) { return Cat("S", stage, "L", level, what); }

}  // namespace ks::test
