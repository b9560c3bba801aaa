// The navigation of one engine: the mesh agents walk on, the crowd that moves them, and path
// queries for components. Part of engine/nav; depends on engine/core and the mesh and crowd
// of this module.
//
// Add it once, before a scene with agents loads:
//   engine.AddModule(std::make_unique<NavigationSystem>(engine));
// The active mesh is that of the most recently enabled NavMeshSurface that has one, else the
// one code gave SetMesh, else none. When it changes, the crowd is made anew and every agent
// is placed again where its object stands, keeping its destination.
//
// Agents move at the physics rate: after the late updates (OnLateFrame) of a frame that ran
// fixed steps, by one crowd step of the fixed step's game time for each of them, and not at
// all in a frame that ran none. Walking needs no finer steps, and ticking by frame would cost
// more the faster the display refreshes. A paused game (time scale 0) has no fixed steps and
// holds them, slow motion gives fewer steps, and a destination set in any update of a frame
// with a fixed step is planned and walked toward in that same frame. Each agent's object is
// then put where its agent is and turned toward its velocity; an object moved by other code
// since takes its agent with it (the agent keeps its destination).
//
// It never calls game code while it moves agents, and never keeps an agent that has left.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_path.h"

namespace ks {

class NavMeshAgent;
class NavMeshSurface;

// Makes the navigation component classes known by name (scene reading looks classes up).
void RegisterNavClasses();

class NavigationSystem final : public EngineModule {
public:
  // crowd.maxAgentRadius bounds every agent's radius; crowd.maxAgents how many walk at once.
  explicit NavigationSystem(Engine& engine, NavCrowd::Settings crowd = DefaultCrowdSettings());
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  // Room for a street's pedestrians and traffic; a car-sized agent is up to 2 m wide each way.
  static NavCrowd::Settings DefaultCrowdSettings() { return {256, 2.0f}; }

  void OnFixedStep(Engine& engine) override;
  void OnLateFrame(Engine& engine) override;

  // A mesh made or loaded by code; used while no enabled NavMeshSurface has one. Null: none.
  void SetMesh(std::shared_ptr<const NavMesh> mesh);
  // The mesh in use now; null when there is none.
  const NavMesh* mesh() const { return active_.get(); }
  // Null while there is no mesh. For tests and debug drawing: agents are moved through
  // their NavMeshAgent, never through this.
  const NavCrowd* crowd() const { return crowd_.get(); }
  const NavCrowd::Settings& crowdSettings() const { return crowdSettings_; }
  // Agents on the mesh now (enabled, on an active object, placed).
  int placedAgentCount() const { return crowd_ ? crowd_->AgentCount() : 0; }

  // For components: a path over the whole mesh from `from` to `to` (each end snapped to the
  // mesh first), into `path` (its storage is reused). True when a path was found, complete
  // or partial (path.status tells which); false, with no corners and PathInvalid, when an
  // end is not near the mesh or the engine has no navigation mesh.
  static bool CalculatePath(Engine& engine, Vec3 from, Vec3 to, NavMeshPath& path);
  // The same over the filter's areas only, at its costs (nav_area.h): both ends snap to
  // polygons of those areas, and a target reachable only across others gives PathPartial.
  // An invalid filter gives false and PathInvalid, with one log line naming the fault.
  static bool CalculatePath(Engine& engine, Vec3 from, Vec3 to, const NavAreaFilter& filter, NavMeshPath& path);

private:
  friend class NavMeshAgent;
  friend class NavMeshSurface;

  // ---- called by the components
  void Join(NavMeshAgent* agent);
  void Leave(NavMeshAgent* agent);
  void Join(NavMeshSurface* surface);
  void Leave(NavMeshSurface* surface);
  void SurfaceMeshChanged(NavMeshSurface* surface);
  NavCrowd* mutableCrowd() const { return crowd_.get(); }

  void UpdateActiveMesh();
  // Puts an agent that is not on the mesh onto it, where its object stands; false if it cannot be.
  bool Place(NavMeshAgent& agent);
  void Unplace(NavMeshAgent& agent);
  // Carries the agent's settings and outside moves of its object into the crowd.
  void Sync(NavMeshAgent& agent);
  // Puts the agent's object where the crowd has moved it.
  void Follow(NavMeshAgent& agent, float dt);

  Engine& engine_;
  NavCrowd::Settings crowdSettings_;
  std::shared_ptr<const NavMesh> codeMesh_;
  std::shared_ptr<const NavMesh> active_;
  std::unique_ptr<NavCrowd> crowd_;
  uint64_t meshGeneration_ = 0;  // bumped whenever the crowd is made anew
  int stepsDue_ = 0;             // fixed steps run this frame, walked in its late frame
  std::vector<NavMeshAgent*> agents_;      // enabled agents, in the order they joined
  std::vector<NavMeshSurface*> surfaces_;  // enabled surfaces, in the order they were enabled
};

}  // namespace ks
