// NavMeshAgent: a component that walks its object over the navigation mesh to a destination,
// steering around walls and other agents. Part of engine/nav; the NavigationSystem module
// moves it (see navigation_system.h for when).
//
// Enabled on an active object, the agent joins the crowd where its object stands (once there
// is a mesh and the object is near it); disabled, deactivated or destroyed, it leaves, and
// its object stays where it was. A destination outlives that: set while the agent is off the
// mesh, or kept over a disable, it is walked to as soon as the agent is on the mesh again.
//
// The settings below are fields of scene files and may be changed at any time; they take
// effect at the next navigation update. A setting that is not valid (negative, not finite,
// a radius beyond the crowd's limit, an areaMask with no known area) is refused with one log line naming it, and the agent
// keeps its previous settings (or, not yet on the mesh, waits until it is fixed).
#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_path.h"

namespace ks {

class NavigationSystem;

class NavMeshAgent : public Component {
  KS_COMPONENT(NavMeshAgent, Component)

public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // ---- settings
  float radius = 0.5f;            // metres; what other agents keep clear of
  float height = 2.0f;            // metres
  float speed = 3.5f;             // metres per second at most
  float acceleration = 8.0f;      // metres per second squared
  float angularSpeed = 120.0f;    // degrees per second the object turns toward its velocity
  float stoppingDistance = 0.0f;  // metres short of the destination the agent stops
  // The navigation areas (nav_area.h) the agent walks: bit k for area k, so 1 is Road only
  // and 6 Pavement and Park. kAllAreas (-1, the default) walks every area, including any
  // added later. It is placed, plans and is warped only on these areas.
  int areaMask = kAllAreas;
  static constexpr int kAllAreas = -1;

  // ---- moving
  // Walks to the mesh point nearest `target`. False, with one log line, when target is not
  // finite or there is no navigation system; false (the agent then has no path) when the
  // agent is on the mesh and the target is not near it. Off the mesh, the destination is
  // kept for when the agent is placed, and the result is true.
  bool SetDestination(const Vec3& target);
  // Where the agent is going: the destination on the mesh once known, the requested point
  // before that, and the object's own position when there is none.
  Vec3 destination() const;
  // Drops the destination; the agent slows to a stop.
  void ResetPath();
  // Moves the agent and its object to the mesh point nearest `position` at once, dropping
  // the destination. False, nothing moved, when the point is not near the mesh.
  bool Warp(const Vec3& position);
  // A stopped agent keeps its path and slows to a halt; cleared, it walks on.
  bool isStopped() const { return stopped_; }
  void SetIsStopped(bool stopped) { stopped_ = stopped; }

  // ---- state, as of the last navigation update
  // Along the path to the destination. +infinity while unknown (no destination, path not yet
  // computed, off the mesh), exactly 0 once arrived within stoppingDistance.
  float remainingDistance() const;
  bool pathPending() const;  // a destination is set and its path not yet known
  bool hasPath() const;      // the agent follows a path (also after arriving at its end)
  // PathComplete or PathPartial while it has a path; PathInvalid otherwise.
  NavMeshPathStatus pathStatus() const;
  Vec3 velocity() const;     // metres per second; zero off the mesh
  bool isOnNavMesh() const { return crowdId_ >= 0; }

  // The first setting that cannot be used, named; empty when all are fine.
  std::string SettingsError(float maxRadius) const;

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class NavigationSystem;
  // The settings as the crowd sees them (speed is 0 while stopped).
  struct Applied {
    float radius = 0, height = 0, speed = 0, acceleration = 0, stoppingDistance = 0, angularSpeed = 0;
    int areaMask = kAllAreas;
    bool operator==(const Applied&) const = default;
  };
  Applied Wanted() const;
  NavCrowd::AgentParams Params() const;
  // Hands the kept destination to the crowd (the agent is on the mesh).
  bool SendDestination();

  NavigationSystem* system_ = nullptr;  // set while joined
  int crowdId_ = -1;
  Applied applied_;                     // what the crowd has, while placed
  Applied refused_;                     // the last settings refused (logged once)
  bool hasRefused_ = false;
  Applied triedSettings_;
  bool stopped_ = false;
  bool hasDestination_ = false;
  Vec3 destination_{0, 0, 0};
  uint64_t seenTransform_ = 0;          // the object's transform version after the last write
  Vec3 placedAt_{0, 0, 0};              // the object's position read back after that write
  uint64_t triedGeneration_ = 0;        // placement last tried on this mesh ...
  uint64_t triedTransform_ = 0;         // ... with the object here
  bool tried_ = false;
  bool reportedOffMesh_ = false;
};

}  // namespace ks
