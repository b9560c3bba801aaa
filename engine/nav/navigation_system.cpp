/*
 * Chooses the active mesh, keeps one crowd on it and carries positions both ways between scene
 * objects and crowd agents. Joining, leaving or a changed surface mesh leads to UpdateActiveMesh,
 * which rebuilds the crowd and places the agents again. Fixed steps are only counted; the late
 * frame first syncs outside changes into the crowd, then advances it, then writes the results back
 * to the objects. An agent's crowdId_ ties it to the current crowd, and -1 means it is off the
 * mesh. Path queries read the active mesh directly and need no crowd.
 */
#include "engine/nav/navigation_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace ks {

namespace {

// Below this ground speed an agent keeps its heading: a standing agent's velocity is noise.
constexpr float kTurnSpeed = 0.1f;
// An object further than this from where its agent put it was moved by other code. Reading a
// written position back through a parent's transform is off by far less.
constexpr float kMoved = 1e-3f;

std::string Where(const Vec3& p) { return Cat("(", p.x, ", ", p.y, ", ", p.z, ")"); }

// Heading in radians about the vertical: 0 along +Z, pi/2 along +X.
float Yaw(const Vec3& d) { return std::atan2(d.x, d.z); }

}  // namespace

void RegisterNavClasses() {
  NavMeshAgent::StaticClass();
  NavMeshSurface::StaticClass();
  NavMeshSource::StaticClass();
}

NavigationSystem::NavigationSystem(Engine& engine, NavCrowd::Settings crowd) : engine_(engine), crowdSettings_(crowd) {
  RegisterNavClasses();
  // Components enabled before the system was added found none; they join now.
  for (NavMeshSurface* s : engine_.FindObjectsOfType<NavMeshSurface>())
    if (s->isActiveAndEnabled()) Join(s);
  // Surfaces have joined by now, so if one brought a mesh these agents are placed at once.
  for (NavMeshAgent* a : engine_.FindObjectsOfType<NavMeshAgent>())
    if (a->isActiveAndEnabled()) Join(a);
}

// Components may outlive the system, so their back pointers are cleared; otherwise a later disable
// would call Leave on a destroyed object.
NavigationSystem::~NavigationSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->crowdId_ = -1;
  }
  for (NavMeshSurface* s : surfaces_) s->system_ = nullptr;
}

// ---- the mesh

void NavigationSystem::SetMesh(std::shared_ptr<const NavMesh> mesh) {
  codeMesh_ = std::move(mesh);
  UpdateActiveMesh();
}

void NavigationSystem::UpdateActiveMesh() {
  std::shared_ptr<const NavMesh> want = codeMesh_;
  // Walks from the latest surface to the earliest. If A joined before B and B has no mesh, A's is
  // taken; codeMesh_ stays the choice only when none has one.
  for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it) {
    if (auto m = (*it)->navMesh()) {
      want = std::move(m);
      break;
    }
  }
  // Compares pointers, so a surface that joins or leaves without altering the choice disturbs no
  // agent.
  if (want == active_) return;

  // The old crowd goes with every agent in it; each is placed again on the new mesh.
  for (NavMeshAgent* a : agents_) a->crowdId_ = -1;
  crowd_.reset();
  active_ = std::move(want);
  // Tells Sync that earlier failed placements are out of date.
  ++meshGeneration_;
  if (active_) {
    std::string error;
    crowd_ = NavCrowd::Create(*active_, crowdSettings_, &error);
    // active_ stays set even without a crowd, so paths can still be calculated.
    if (!crowd_) Log::Error("NavigationSystem: no agent can walk: ", error);
  }
  for (NavMeshAgent* a : agents_) Place(*a);
}

void NavigationSystem::Join(NavMeshSurface* surface) {
  // A surface that joins twice is listed once and keeps its earlier rank.
  if (std::find(surfaces_.begin(), surfaces_.end(), surface) == surfaces_.end()) surfaces_.push_back(surface);
  surface->system_ = this;
  UpdateActiveMesh();
}

void NavigationSystem::Leave(NavMeshSurface* surface) {
  surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
  surface->system_ = nullptr;
  UpdateActiveMesh();
}

void NavigationSystem::SurfaceMeshChanged(NavMeshSurface*) { UpdateActiveMesh(); }

// ---- agents

void NavigationSystem::Join(NavMeshAgent* agent) {
  if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
  agent->system_ = this;
  agent->tried_ = false;
  Place(*agent);
}

void NavigationSystem::Leave(NavMeshAgent* agent) {
  Unplace(*agent);
  agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
  agent->system_ = nullptr;
}

void NavigationSystem::Unplace(NavMeshAgent& agent) {
  if (crowd_ && agent.crowdId_ >= 0) crowd_->RemoveAgent(agent.crowdId_);
  agent.crowdId_ = -1;
}

// Records the attempt before anything can fail, so Sync can tell whether a retry is worthwhile.
// Without a crowd nothing is recorded, and the agent is tried again once there is one.
bool NavigationSystem::Place(NavMeshAgent& agent) {
  if (agent.crowdId_ >= 0) return true;
  if (!crowd_) return false;
  Object& o = *agent.gameObject();
  agent.tried_ = true;
  agent.triedGeneration_ = meshGeneration_;
  agent.triedTransform_ = o.transformVersion();
  agent.triedSettings_ = agent.Wanted();
  if (std::string why = agent.SettingsError(crowdSettings_.maxAgentRadius); !why.empty()) {
    // The same bad settings are logged once; a different bad set is logged again.
    if (!agent.hasRefused_ || !(agent.refused_ == agent.Wanted())) {
      Log::Error("NavMeshAgent on ", o.Path(), ": ", why, "; the agent stays off the mesh until it is fixed");
      agent.refused_ = agent.Wanted();
      agent.hasRefused_ = true;
    }
    return false;
  }
  const Vec3 at = o.position();
  const int id = crowd_->AddAgent(at, agent.Params());
  if (id < 0) {
    if (!agent.reportedOffMesh_) {
      Log::Warning("NavMeshAgent on ", o.Path(), ": cannot be placed on the navigation mesh at ", Where(at),
                   "; it waits until its object is moved or the mesh changes");
      agent.reportedOffMesh_ = true;
    }
    return false;
  }
  agent.reportedOffMesh_ = false;
  agent.hasRefused_ = false;
  agent.crowdId_ = id;
  agent.applied_ = agent.Wanted();
  // The crowd's position may differ from the object's, so the object is moved to it. The version
  // and position are read after that write, or Sync would take it for an outside move.
  o.SetPosition(crowd_->Position(id));
  agent.seenTransform_ = o.transformVersion();
  agent.placedAt_ = o.position();
  if (agent.hasDestination_) agent.SendDestination();
  return true;
}

void NavigationSystem::Sync(NavMeshAgent& agent) {
  Object& o = *agent.gameObject();
  if (agent.crowdId_ < 0) {
    // Tried again only when something that decides it has changed, so an agent that cannot
    // be placed costs nothing and logs once.
    if (!agent.tried_ || agent.triedGeneration_ != meshGeneration_ || agent.triedTransform_ != o.transformVersion() ||
        !(agent.triedSettings_ == agent.Wanted())) {
      Place(agent);
    }
    return;
  }

  // Both tests must hold: the version also changes on a mere turn, and the distance filters out
  // rounding. A shift of 0.0005 is ignored, one of 0.5 warps the agent.
  if (o.transformVersion() != agent.seenTransform_ && glm::distance(o.position(), agent.placedAt_) > kMoved) {
    // Moved by other code (a teleport, a parent that moved): the agent goes along. A turn
    // alone is left alone, so a component may aim the object without stopping the agent.
    const Vec3 at = o.position();
    if (crowd_->Warp(agent.crowdId_, at)) {
      if (agent.hasDestination_) agent.SendDestination();
    } else {
      // The id may no longer be valid after a failed warp, so it is checked before removal.
      if (crowd_->Valid(agent.crowdId_)) crowd_->RemoveAgent(agent.crowdId_);
      agent.crowdId_ = -1;
      agent.tried_ = true;
      agent.triedGeneration_ = meshGeneration_;
      agent.triedTransform_ = o.transformVersion();
      agent.triedSettings_ = agent.Wanted();
      Log::Warning("NavMeshAgent on ", o.Path(), ": moved off the navigation mesh to ", Where(at),
                   "; it waits until its object is moved back");
      agent.reportedOffMesh_ = true;
      return;
    }
    agent.seenTransform_ = o.transformVersion();
  }

  const NavMeshAgent::Applied want = agent.Wanted();
  if (want == agent.applied_) return;
  if (std::string why = agent.SettingsError(crowdSettings_.maxAgentRadius); !why.empty()) {
    if (!agent.hasRefused_ || !(agent.refused_ == want)) {
      Log::Error("NavMeshAgent on ", o.Path(), ": ", why, "; the agent keeps its previous settings");
      agent.refused_ = want;
      agent.hasRefused_ = true;
    }
    return;
  }
  agent.hasRefused_ = false;
  // The applied settings with just the two speeds replaced. If that equals the wanted set, nothing
  // else changed: speed 2 to 3 keeps the crowd agent, while a new radius as well replaces it.
  NavMeshAgent::Applied speedOnly = agent.applied_;
  speedOnly.speed = want.speed;
  speedOnly.angularSpeed = want.angularSpeed;
  if (want == speedOnly) {
    // angularSpeed needs no call, since Follow reads it from the agent.
    if (want.speed != agent.applied_.speed) crowd_->SetSpeed(agent.crowdId_, want.speed);
  } else {
    // The crowd takes a new size, acceleration or stopping distance only from a new agent:
    // one in the same spot, on the same destination.
    const Vec3 at = crowd_->Position(agent.crowdId_);
    crowd_->RemoveAgent(agent.crowdId_);
    agent.crowdId_ = crowd_->AddAgent(at, agent.Params());
    if (agent.crowdId_ < 0) {
      Log::Error("NavMeshAgent on ", o.Path(), ": lost its place on the mesh while taking new settings");
      // Makes the next Sync try placement again without waiting for a change.
      agent.tried_ = false;
      return;
    }
    if (agent.hasDestination_) agent.SendDestination();
  }
  agent.applied_ = want;
}

void NavigationSystem::Follow(NavMeshAgent& agent, float dt) {
  Object& o = *agent.gameObject();
  const Vec3 p = crowd_->Position(agent.crowdId_);
  // Skips the write for an agent that has not moved.
  if (p != o.position()) o.SetPosition(p);

  const Vec3 v = crowd_->Velocity(agent.crowdId_);
  if (dt > 0 && agent.angularSpeed > 0 && std::hypot(v.x, v.z) > kTurnSpeed) {
    const Vec3 f = o.forward();
    const float current = (std::abs(f.x) + std::abs(f.z) > 1e-6f) ? Yaw(f) : 0.0f;
    // Wraps the difference into -pi to pi so the turn goes the short way: from 170 to -170 degrees
    // the raw -340 becomes +20.
    float turn = std::remainder(Yaw(v) - current, 2.0f * glm::pi<float>());
    // The most it may turn in this time: 120 degrees per second over 0.02 s allows 2.4 degrees.
    const float most = agent.angularSpeed * kDeg2Rad * dt;
    turn = std::clamp(turn, -most, most);
    // Multiplying from the left turns about the vertical and keeps the object's tilt.
    if (turn != 0) o.SetRotation(glm::angleAxis(turn, kUp) * o.rotation());
  }
  agent.seenTransform_ = o.transformVersion();
  agent.placedAt_ = o.position();
}

void NavigationSystem::OnFixedStep(Engine&) { ++stepsDue_; }

void NavigationSystem::OnLateFrame(Engine& engine) {
  if (stepsDue_ == 0) return;
  const int steps = stepsDue_;
  // Cleared before the crowd check, so steps do not pile up while there is no mesh and then run
  // all at once.
  stepsDue_ = 0;
  const float step = engine.time().fixedDeltaTime();
  // Runs before the crowd moves, so teleports and new settings count in this frame's steps.
  for (NavMeshAgent* a : agents_) Sync(*a);
  if (!crowd_) return;
  for (int i = 0; i < steps; ++i) crowd_->Update(step);
  // Follows once after all steps, with their summed time: 3 steps of 0.02 s allow 0.06 s of
  // turning.
  for (NavMeshAgent* a : agents_)
    if (a->crowdId_ >= 0) Follow(*a, float(steps) * step);
}

// ---- paths

bool NavigationSystem::CalculatePath(Engine& engine, Vec3 from, Vec3 to, NavMeshPath& path) {
  return CalculatePath(engine, from, to, NavAreaFilter{}, path);
}

bool NavigationSystem::CalculatePath(Engine& engine, Vec3 from, Vec3 to, const NavAreaFilter& filter, NavMeshPath& path) {
  const NavigationSystem* s = engine.module<NavigationSystem>();
  if (!s || !s->active_) {
    path.ClearCorners();
    return false;
  }
  NavMesh::Path found;
  // The storage is swapped back below, after the query has filled it.
  found.corners.swap(path.corners);  // reuses the caller's storage
  s->active_->CalculatePath(from, to, filter, &found);
  path.corners.swap(found.corners);
  path.status = !found.found ? NavMeshPathStatus::PathInvalid
                : found.complete ? NavMeshPathStatus::PathComplete
                                 : NavMeshPathStatus::PathPartial;
  return found.found;
}

}  // namespace ks
