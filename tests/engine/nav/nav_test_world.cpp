/*
 * Builds the test worlds from flat floor quads and box obstacles, so walls and buildings are never
 * floor triangles.
 */
#include "tests/engine/nav/nav_test_world.h"

namespace ks::navtest {

NavGeometry ObstacleCourse() {
  NavGeometry g;
  g.AddQuad({0, 0, 0}, 40, 40);
  g.AddObstacle(NavBox{{0, 2, 0}, {kObstacleHalf, 2, kObstacleHalf}, 0});
  g.AddQuad(kIslandCenter, 8, 8);
  return g;
}

NavGeometry City::Geometry() const {
  NavGeometry g;
  const float size = Size();
  g.AddQuad({size * 0.5f, 0, size * 0.5f}, size, size);
  for (int i = 0; i < blocks; ++i) {
    for (int j = 0; j < blocks; ++j) {
      // Centre of a block: with the defaults, 12 + i * 92 + 40, so block 0 is centred at 52 and
      // spans 12 to 92.
      const float x = road + float(i) * (block + road) + block * 0.5f;
      const float z = road + float(j) * (block + road) + block * 0.5f;
      g.AddObstacle(NavBox{{x, 10, z}, {block * 0.5f, 10, block * 0.5f}, 0});
    }
  }
  return g;
}

}  // namespace ks::navtest
