/*
 * Keeps an agent's settings and destination and passes its requests to the navigation system's
 * crowd. Enabling joins the system; disabling or destruction leaves it. Two members decide how
 * most calls behave: system_ is null while the agent is not joined, and crowdId_ is negative while
 * it is off the mesh. In those states the getters fall back to answers of their own, and
 * hasDestination_ with destination_ holds a request until it can be sent.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/navigation_system.h"

namespace ks {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void NavMeshAgent::Reflect(ClassBuilder<NavMeshAgent>& c) {
  // The strings are the keys under which scene files store these settings. The stopped flag and
  // the destination are not registered as fields, so they are not saved.
  c.Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("speed", &NavMeshAgent::speed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("areaMask", &NavMeshAgent::areaMask)
      .Op("SetDestination", &NavMeshAgent::SetDestination)
      .Op("ResetPath", &NavMeshAgent::ResetPath)
      .Op("Warp", &NavMeshAgent::Warp)
      .Op("SetIsStopped", &NavMeshAgent::SetIsStopped);
}
KS_DEFINE_COMPONENT(NavMeshAgent)

NavMeshAgent::~NavMeshAgent() {
  // Normally it left in OnDisable; this covers one dropped without callbacks.
  if (system_) system_->Leave(this);
}

std::string NavMeshAgent::SettingsError(float maxRadius) const {
  const struct {
    const char* name;
    float value;
  } fields[] = {{"radius", radius},         {"height", height},             {"speed", speed},
                {"acceleration", acceleration}, {"angularSpeed", angularSpeed}, {"stoppingDistance", stoppingDistance}};
  for (const auto& f : fields) {
    // Finiteness is tested first because comparisons such as NaN < 0 are false, so a NaN would
    // slip through the range tests that follow.
    if (!std::isfinite(f.value)) return Cat("NavMeshAgent.", f.name, " is not a finite number");
    if (f.value < 0) return Cat("NavMeshAgent.", f.name, " ", f.value, " is negative");
  }
  if (radius == 0 || radius > maxRadius) return Cat("NavMeshAgent.radius ", radius, " is outside (0, ", maxRadius, "]");
  if (height == 0) return "NavMeshAgent.height must be above 0";
  if (areaMask != kAllAreas) {
    const auto mask = std::uint32_t(areaMask);
    // The sign test is what refuses 0, which has no unknown bit for the second test to find. A
    // mask of 6 passes as 2 + 4, while a single unknown bit refuses the whole value.
    if (areaMask <= 0 || (mask & ~kAllNavAreas) != 0) {
      std::string bits;
      for (int a = 0; a < kNavAreaCount; ++a) bits += Cat(a ? ", " : "", NavAreaName(a), " ", 1 << a);
      return Cat("NavMeshAgent.areaMask ", areaMask, " is neither -1 (every area) nor a sum of the area bits (", bits, ")");
    }
  }
  return {};
}

NavMeshAgent::Applied NavMeshAgent::Wanted() const {
  // The values must follow the declaration order of Applied: its first six members are all floats,
  // so a swapped pair would still compile. Stopping is expressed as speed 0, which leaves the path
  // and the destination alone.
  return Applied{radius, height, stopped_ ? 0.0f : speed, acceleration, stoppingDistance, angularSpeed, areaMask};
}

NavCrowd::AgentParams NavMeshAgent::Params() const {
  const Applied w = Wanted();
  NavCrowd::AgentParams p;
  p.radius = w.radius;
  p.height = w.height;
  p.speed = w.speed;
  p.acceleration = w.acceleration;
  p.stoppingDistance = w.stoppingDistance;
  // The -1 setting becomes exactly the known area bits; a plain cast would set every bit,
  // including those that belong to no area.
  p.areaMask = w.areaMask == kAllAreas ? kAllNavAreas : std::uint32_t(w.areaMask);
  return p;
}

bool NavMeshAgent::SendDestination() {
  NavCrowd* crowd = system_ ? system_->mutableCrowd() : nullptr;
  if (!crowd || crowdId_ < 0 || !hasDestination_) return false;
  return crowd->SetDestination(crowdId_, destination_);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!Finite(target)) {
    Log::Error("NavMeshAgent.SetDestination on ", gameObject()->Path(), ": (", target.x, ", ", target.y, ", ", target.z,
               ") is not a point; the destination stays as it was");
    return false;
  }
  if (inWorld() && !engine().module<NavigationSystem>()) {
    Log::Error("NavMeshAgent.SetDestination on ", gameObject()->Path(), ": the engine has no NavigationSystem");
    return false;
  }
  // Stored before the mesh check, so a request made off the mesh is kept. On the mesh it also
  // stays stored when the crowd refuses it, and destination() then returns the requested point
  // unless the crowd has a path or a pending one.
  hasDestination_ = true;
  destination_ = target;
  if (crowdId_ < 0) return true;  // walked to once the agent is on the mesh
  return SendDestination();
}

Vec3 NavMeshAgent::destination() const {
  if (!hasDestination_) return gameObject()->position();
  const NavCrowd* crowd = system_ ? system_->crowd() : nullptr;
  if (crowd && crowdId_ >= 0 && (crowd->HasPath(crowdId_) || crowd->PathPending(crowdId_))) return crowd->Destination(crowdId_);
  return destination_;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  if (NavCrowd* crowd = system_ ? system_->mutableCrowd() : nullptr; crowd && crowdId_ >= 0) crowd->ResetPath(crowdId_);
}

bool NavMeshAgent::Warp(const Vec3& position) {
  if (!Finite(position)) {
    Log::Error("NavMeshAgent.Warp on ", gameObject()->Path(), ": (", position.x, ", ", position.y, ", ", position.z, ") is not a point");
    return false;
  }
  NavCrowd* crowd = system_ ? system_->mutableCrowd() : nullptr;
  if (crowd && crowdId_ >= 0) {
    if (!crowd->Warp(crowdId_, position)) {
      // An agent that is still valid after a failed warp keeps its id, and its stored destination
      // is not dropped.
      if (!crowd->Valid(crowdId_)) crowdId_ = -1;  // lost its crowd slot: off the mesh until placed again
      return false;
    }
    hasDestination_ = false;
    // The object takes the position the crowd settled on, which can differ from the requested one.
    // The version and position below are read back after this write; taken earlier, they would
    // describe the object before the warp.
    gameObject()->SetPosition(crowd->Position(crowdId_));
    seenTransform_ = gameObject()->transformVersion();
    placedAt_ = gameObject()->position();
    return true;
  }
  // Off the mesh: the object goes there and the agent joins the mesh there if it can.
  hasDestination_ = false;
  gameObject()->SetPosition(position);
  return system_ && system_->Place(*this);
}

float NavMeshAgent::remainingDistance() const {
  const NavCrowd* crowd = system_ ? system_->crowd() : nullptr;
  // Infinity keeps an arrival test such as remainingDistance() <= 1 false while there is no answer
  // to give.
  return (crowd && crowdId_ >= 0) ? crowd->RemainingDistance(crowdId_) : kInfinity;
}

bool NavMeshAgent::pathPending() const {
  const NavCrowd* crowd = system_ ? system_->crowd() : nullptr;
  if (crowd && crowdId_ >= 0) return crowd->PathPending(crowdId_);
  return hasDestination_;  // waiting to be placed
}

bool NavMeshAgent::hasPath() const {
  const NavCrowd* crowd = system_ ? system_->crowd() : nullptr;
  return crowd && crowdId_ >= 0 && crowd->HasPath(crowdId_);
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  if (!hasPath()) return NavMeshPathStatus::PathInvalid;
  // hasPath() was true, so system_ and its crowd are known to be non-null and are used without
  // another check.
  return system_->crowd()->PathComplete(crowdId_) ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

Vec3 NavMeshAgent::velocity() const {
  const NavCrowd* crowd = system_ ? system_->crowd() : nullptr;
  return (crowd && crowdId_ >= 0) ? crowd->Velocity(crowdId_) : Vec3(0);
}

void NavMeshAgent::OnEnable() {
  // Without a navigation system, system_ is left unset, so later calls take their off-mesh
  // branches rather than reach for a crowd.
  if (NavigationSystem* s = engine().module<NavigationSystem>()) {
    s->Join(this);
  } else {
    Log::Error("NavMeshAgent on ", gameObject()->Path(), ": the engine has no NavigationSystem; the agent stays still");
  }
}

void NavMeshAgent::OnDisable() {
  // Only membership ends here. The stored destination is not cleared, which lets the agent resume
  // its walk after it is enabled again.
  if (system_) system_->Leave(this);
}

}  // namespace ks
