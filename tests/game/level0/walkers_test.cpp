// The city's pedestrians on the real level over a long stretch of play: every walker keeps
// going round its loop. Walkers meeting at a corner from opposite sides used to hold each
// other off it for good, a few minutes in.
#include <vector>

#include "game/world/npc_move.h"
#include "engine/nav/nav_agent.h"
#include "tests/game/level0/level0_fixture.h"

namespace ks::level0 {
namespace {

class Walkers : public Level0Test {};

TEST_F(Walkers, EveryWalkerKeepsReachingItsWaypointsForFifteenMinutes) {
  Play(1, 0);  // a regular mission: no lesson, no slow motion
  Object* people = engine().Find("Pedestrians");
  ASSERT_TRUE(people);
  std::vector<NPCmove*> movers;
  for (std::size_t c = 0; c < people->childCount(); ++c)
    if (auto* m = people->GetChild(c)->GetComponent<NPCmove>()) movers.push_back(m);
  ASSERT_FALSE(movers.empty());

  auto index = [](NPCmove* m) { return m->i; };
  std::vector<int> last(movers.size());
  for (std::size_t k = 0; k < movers.size(); ++k) last[k] = index(movers[k]);
  constexpr int kMinutes = 15;
  for (int minute = 1; minute <= kMinutes; ++minute) {
    std::vector<int> thisMinute(movers.size(), 0);
    for (int s = 0; s < 60; ++s) {
      RunSeconds(1);
      for (std::size_t k = 0; k < movers.size(); ++k) {
        const int now = index(movers[k]);
        if (now != last[k]) ++thisMinute[k];
        last[k] = now;
      }
    }
    // A block is at most about 240 m round at 1.1 m/s or more: a corner comes within a minute.
    for (std::size_t k = 0; k < movers.size(); ++k)
      EXPECT_GT(thisMinute[k], 0) << movers[k]->gameObject()->name() << " reached no waypoint in minute " << minute
        << " at " << movers[k]->gameObject()->position().x << "," << movers[k]->gameObject()->position().z
        << " dest " << movers[k]->Agent->destination().x << "," << movers[k]->Agent->destination().z
        << " left " << movers[k]->Agent->remainingDistance() << " v " << movers[k]->Agent->velocity().x << "," << movers[k]->Agent->velocity().z;
  }
}

}  // namespace
}  // namespace ks::level0
