#include "scenes/generators/register.h"

#include <nlohmann/json.hpp>

#include "engine/anim/path_tween.h"
#include "engine/core/engine.h"
#include "engine/data/generator.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "scenes/generators/city_builder.h"
#include "scenes/generators/city_plan.h"

namespace ks {

namespace {

// Materials are assets: a scene is read with its engine's asset store, which is the
// running engine's (the generator interface hands none over).
AssetStore* Assets() {
  Engine* e = Engine::Current();
  return e ? &e->assets() : nullptr;
}

bool Plan(const nlohmann::json& params, gen::CityPlan& plan, std::string& error) {
  gen::CityDescription d;
  return gen::ReadCityDescription(params, d, error) && gen::PlanCity(d, plan, error);
}

}  // namespace

void RegisterSceneGenerators() {
  RegisterPhysicsClasses();
  RegisterNavClasses();
  PathTween::StaticClass();
  RegisterGenerator("city", [](const nlohmann::json& params, Object& parent, std::string& error) {
    gen::CityPlan plan;
    return Plan(params, plan, error) && gen::BuildCity(plan, parent, Assets(), error);
  });
  RegisterGenerator("city_lesson", [](const nlohmann::json& params, Object& parent, std::string& error) {
    gen::CityPlan plan;
    return Plan(params, plan, error) && gen::BuildLessonArea(plan, parent, Assets(), error);
  });
}

}  // namespace ks
