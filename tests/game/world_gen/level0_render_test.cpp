// Level0 with the renderer's scene classes in the program: the city is built with its
// meshes, and every material it names loads from assets/materials.
// (Kept apart from the physics tests: the renderer and physics headers both declare a
// kAllLayers constant.)
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/nav/navigation.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/render_assets.h"
#include "engine/render/components/render_system.h"
#include "scenes/generators/register.h"

#include "engine/app/app.h"
#include "game/game.h"

namespace ks {
namespace {

TEST(Level0Render, EveryDrawnPartHasItsMaterial) {
  Log::Clear();
  Engine engine;
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  KerbsideGame().install(engine);
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadNow("Level0", &error)) << error;
  auto renderers = engine.FindObjectsOfType<MeshRenderer>(/*includeInactive=*/true);
  ASSERT_GT(renderers.size(), 1000u);
  for (MeshRenderer* r : renderers) {
    ASSERT_NE(r->sharedMaterial, nullptr) << r->gameObject()->Path();
    EXPECT_TRUE(IsPrimitiveName(r->primitive)) << r->gameObject()->Path();
  }
  EXPECT_FALSE(Log::Contains("city: material")) << "a material of the city did not load";
  // The sun and the street lights are lights.
  EXPECT_NE(engine.FindPath("/City/DirectionalLight")->GetComponent("Light"), nullptr);
  EXPECT_NE(engine.FindPath("/City/Lights/StreetLight0")->GetComponent("Light"), nullptr);
}

}  // namespace
}  // namespace ks
