// Agents walking on a NavMesh (DetourCrowd underneath): steering, avoidance of each other,
// arrival. Part of engine/nav; depends on nav_mesh.h and DetourCrowd.
//
// DetourCrowd reports nothing by callback: Update advances every agent and then polls each
// one's state, so the getters below are cheap and stable until the next Update.
// Agent ids are never reused, so a stale id is harmless: setters ignore it (one log line),
// getters return a neutral value.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_mesh.h"

namespace ks {

class NavCrowd {
public:
  struct Settings {
    int maxAgents = 128;          // the most at once; room is made as they come
    float maxAgentRadius = 1.0f;  // no agent may be wider
  };
  struct AgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;          // metres per second, the most the agent walks
    float acceleration = 8.0f;   // metres per second squared
    float stoppingDistance = 0;  // the agent stops this far from its destination
    // The areas (nav_area.h) it stands on, plans over and is placed on; every area at cost 1.
    std::uint32_t areaMask = kAllNavAreas;
  };

  // The crowd keeps the mesh's data alive, so it may outlive the NavMesh object.
  static std::unique_ptr<NavCrowd> Create(const NavMesh& mesh, const Settings& settings, std::string* error);
  static std::unique_ptr<NavCrowd> Create(const NavMesh& mesh, std::string* error) {
    return Create(mesh, Settings{}, error);
  }
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // The agent is placed on the mesh point nearest pos (among its areas). -1 (logged) when pos
  // is not near the mesh, the params are invalid or the crowd is full.
  int AddAgent(Vec3 pos, const AgentParams& params);
  void RemoveAgent(int id);
  bool Valid(int id) const;
  int AgentCount() const;

  // Asks for a path; it is computed during the following Updates (PathPending meanwhile).
  // False when the destination is not near the mesh (the agent's areas of it): the agent then
  // has no path.
  bool SetDestination(int id, Vec3 destination);
  // Drops the path; the agent slows to a stop where it is.
  void ResetPath(int id);
  void SetSpeed(int id, float speed);
  // Moves the agent to the mesh point nearest pos at once, dropping its path.
  bool Warp(int id, Vec3 pos);

  // dt in seconds; 0 (a paused game) changes nothing. Long frames are split into short steps.
  void Update(float dt);

  Vec3 Position(int id) const;
  Vec3 Velocity(int id) const;
  Vec3 Destination(int id) const;  // where the path leads (on the mesh)
  // Along the path to the destination. +infinity while unknown: no destination, no path
  // (yet). Exactly 0 once the agent has arrived, i.e. came within its stopping distance
  // (or a few centimetres when that is 0) of the end of its path, or was held near it by
  // others (kCrowdedArrival*), so callers may test == 0.
  float RemainingDistance(int id) const;
  bool PathPending(int id) const;   // a destination was set and its path is being computed
  bool HasPath(int id) const;       // the agent follows a path (also after arriving at its end)
  bool PathComplete(int id) const;  // that path reaches the destination (false: partial)
  bool Arrived(int id) const;

  // Within this distance of the end of the path an agent with no stopping distance has arrived.
  static constexpr float kArriveDistance = 0.05f;
  // An agent held standing this long by others crowding its end, when the end is within this
  // many of its radii or no farther than its nearest neighbour, has arrived too (it would
  // never get closer).
  static constexpr float kCrowdedArrivalRadii = 2.0f;
  static constexpr float kCrowdedArrivalSeconds = 0.5f;

private:
  struct Impl;
  NavCrowd();
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks
