#include "engine/nav/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/nav/nav_detail.h"

namespace ks {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Longer frames are split: DetourCrowd's arrival slow-down oscillates when one step covers
// more than the slow-down radius.
constexpr float kMaxStep = 1.0f / 30.0f;

Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

struct CrowdFree {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

std::string ValidateParams(const NavCrowd::AgentParams& p, float maxRadius) {
  const float values[] = {p.radius, p.height, p.speed, p.acceleration, p.stoppingDistance};
  for (float v : values)
    if (!std::isfinite(v)) return "a parameter is not finite";
  if (p.radius <= 0 || p.radius > maxRadius) return Cat("radius ", p.radius, " is outside (0, ", maxRadius, "]");
  if (p.height <= 0) return Cat("height ", p.height, " is not positive");
  if (p.speed < 0) return Cat("speed ", p.speed, " is negative");
  if (p.acceleration < 0) return Cat("acceleration ", p.acceleration, " is negative");
  if (p.stoppingDistance < 0) return Cat("stoppingDistance ", p.stoppingDistance, " is negative");
  if (std::string why = ValidateNavAreaFilter(NavAreaFilter::Only(p.areaMask)); !why.empty()) return why;
  return {};
}

}  // namespace

struct NavCrowd::Impl {
  enum class State { None, Pending, Following, Failed };
  struct Agent {
    int index = -1;  // slot in dtCrowd
    AgentParams params;
    State state = State::None;
    Vec3 destination{0, 0, 0};
    float remaining = kInfinity;
    bool complete = false;
    bool arrived = false;  // stopped at the end of its path (max speed held at 0)
    float appliedSpeed = 0;  // the max speed DetourCrowd has now
    int filter = 0;          // DetourCrowd's query filter for its area mask
  };

  std::shared_ptr<nav_detail::MeshData> data;
  std::unique_ptr<dtCrowd, CrowdFree> crowd;
  std::unique_ptr<dtNavMeshQuery, QueryFree> query;
  // DetourCrowd gives each agent one of its few query filters; agents with the same area
  // mask share one. Slot k filters by filterMasks[k]; slot 0 is every area.
  std::vector<std::uint32_t> filterMasks{kAllNavAreas};
  Vec3 extents{2, 4, 2};
  Settings settings;
  std::unordered_map<int, Agent> agents;
  int nextId = 1;
  std::vector<float> straight;

  Agent* Find(int id, const char* what) {
    auto it = agents.find(id);
    if (it != agents.end()) return &it->second;
    if (what) Log::Warning("nav crowd: ", what, " on unknown agent ", id);
    return nullptr;
  }
  const Agent* Find(int id) const {
    auto it = agents.find(id);
    return it == agents.end() ? nullptr : &it->second;
  }
  const dtCrowdAgent* Crowd(const Agent& a) const { return crowd->getAgent(a.index); }

  // The filter slot for an area mask, taken on first use; -1 when every slot is taken.
  int FilterFor(std::uint32_t mask) {
    for (std::size_t k = 0; k < filterMasks.size(); ++k)
      if (filterMasks[k] == mask) return int(k);
    if (int(filterMasks.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return -1;
    dtQueryFilter* f = crowd->getEditableFilter(int(filterMasks.size()));
    f->setIncludeFlags(static_cast<unsigned short>(mask));
    f->setExcludeFlags(0);
    filterMasks.push_back(mask);
    return int(filterMasks.size()) - 1;
  }

  bool Snap(const Vec3& p, int filterType, dtPolyRef* ref, Vec3* onMesh) const {
    float nearest[3];
    *ref = 0;
    const Vec3 e = data->ClampExtents(extents);
    if (!nav_detail::SanePoint(p) ||
        dtStatusFailed(query->findNearestPoly(glm::value_ptr(p), glm::value_ptr(e), crowd->getFilter(filterType), ref, nearest)) ||
        *ref == 0) {
      return false;
    }
    *onMesh = ToVec(nearest);
    return true;
  }

  dtCrowdAgentParams ToDetour(const AgentParams& p, float speed, int filterType) const {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = speed;
    d.collisionQueryRange = p.radius * 12;
    d.pathOptimizationRange = p.radius * 30;
    d.separationWeight = 2;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = static_cast<unsigned char>(filterType);
    return d;
  }

  // DetourCrowd only slows down within two radii of the end, so with a stopping distance
  // an agent would overrun it by its whole braking distance. Capping the speed at what
  // still lets it stop there in time (v = sqrt(2 a d)) brakes it early enough.
  void ApplySpeed(Agent& a, float remaining = kInfinity) {
    float speed = a.arrived ? 0.0f : a.params.speed;
    if (!a.arrived && a.params.stoppingDistance > 0 && std::isfinite(remaining)) {
      const float brake = std::sqrt(2 * a.params.acceleration * std::max(0.0f, remaining - a.params.stoppingDistance));
      speed = std::min(speed, std::max(brake, 0.05f * a.params.speed));
    }
    if (speed == a.appliedSpeed) return;
    a.appliedSpeed = speed;
    const dtCrowdAgentParams p = ToDetour(a.params, speed, a.filter);
    crowd->updateAgentParameters(a.index, &p);
  }

  // Path length from the agent to the end of its corridor. DetourCrowd keeps only the next
  // few corners; when the end is not among them the rest is straightened here.
  float RemainingAlongPath(const dtCrowdAgent& ag) {
    const float* pos = ag.npos;
    if (ag.ncorners == 0) return dtVdist(pos, ag.corridor.getTarget());
    if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) {
      float sum = dtVdist(pos, &ag.cornerVerts[0]);
      for (int i = 1; i < ag.ncorners; ++i) sum += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
      return sum;
    }
    const int n = ag.corridor.getPathCount();
    straight.resize((std::size_t(n) + 2) * 3);
    int count = 0;
    if (dtStatusFailed(query->findStraightPath(pos, ag.corridor.getTarget(), ag.corridor.getPath(), n,
                                               straight.data(), nullptr, nullptr, &count, n + 2)) ||
        count == 0) {
      return dtVdist(pos, ag.corridor.getTarget());
    }
    float sum = 0;
    for (int i = 1; i < count; ++i) sum += dtVdist(&straight[std::size_t(i - 1) * 3], &straight[std::size_t(i) * 3]);
    return sum;
  }

  // Reads DetourCrowd's state of one agent after a step.
  void Poll(Agent& a) {
    if (a.state == State::None || a.state == State::Failed) return;
    const dtCrowdAgent& ag = *Crowd(a);
    switch (ag.targetState) {
      case DT_CROWDAGENT_TARGET_VALID: break;
      case DT_CROWDAGENT_TARGET_FAILED:
        a.state = State::Failed;
        a.remaining = kInfinity;
        a.complete = false;
        return;
      case DT_CROWDAGENT_TARGET_REQUESTING:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
      case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        // A replan (DetourCrowd extends partial paths near their end) keeps the old path
        // and its state until the new one is in.
        if (ag.targetReplan && a.state == State::Following) return;
        a.state = State::Pending;
        a.remaining = kInfinity;
        return;
      default:
        a.state = State::None;
        a.remaining = kInfinity;
        return;
    }
    a.state = State::Following;
    a.complete = ag.corridor.getLastPoly() == ag.targetRef;
    const float left = RemainingAlongPath(ag);
    const float arriveAt = std::max(a.params.stoppingDistance, kArriveDistance);
    if (!a.arrived && left <= arriveAt) {
      a.arrived = true;
    } else if (a.arrived && left > arriveAt + std::max(0.25f, a.params.radius)) {
      // Pushed off its spot by others, or a replan found more path: walk on.
      a.arrived = false;
    }
    ApplySpeed(a, left);
    a.remaining = a.arrived ? 0.0f : left;
  }

  void Clear(Agent& a) {
    a.state = State::None;
    a.remaining = kInfinity;
    a.complete = false;
    a.arrived = false;
    ApplySpeed(a);
  }
};

NavCrowd::NavCrowd() : impl_(std::make_unique<Impl>()) {}
NavCrowd::~NavCrowd() = default;

std::unique_ptr<NavCrowd> NavCrowd::Create(const NavMesh& mesh, const Settings& settings, std::string* error) {
  auto fail = [error](const std::string& why) -> std::unique_ptr<NavCrowd> {
    if (error) *error = "nav crowd: " + why;
    return nullptr;
  };
  if (settings.maxAgents < 1 || settings.maxAgents > 4096) {
    return fail(Cat("maxAgents ", settings.maxAgents, " is outside [1, 4096]"));
  }
  if (!std::isfinite(settings.maxAgentRadius) || settings.maxAgentRadius <= 0 || settings.maxAgentRadius > 100) {
    return fail(Cat("maxAgentRadius ", settings.maxAgentRadius, " is outside (0, 100]"));
  }
  std::unique_ptr<NavCrowd> c(new NavCrowd());
  Impl& m = *c->impl_;
  m.data = mesh.Data();
  m.settings = settings;
  m.extents = mesh.QueryExtents();
  m.crowd.reset(dtAllocCrowd());
  if (!m.crowd || !m.crowd->init(settings.maxAgents, settings.maxAgentRadius, m.data->mesh)) {
    return fail("DetourCrowd init failed");
  }
  m.query.reset(dtAllocNavMeshQuery());
  if (!m.query || dtStatusFailed(m.query->init(m.data->mesh, 64))) return fail("query init failed");
  return c;
}

int NavCrowd::AddAgent(Vec3 pos, const AgentParams& params) {
  Impl& m = *impl_;
  if (std::string why = ValidateParams(params, m.settings.maxAgentRadius); !why.empty()) {
    Log::Warning("nav crowd: agent not added: ", why);
    return -1;
  }
  const int filter = m.FilterFor(params.areaMask);
  if (filter < 0) {
    Log::Warning("nav crowd: agent not added: its areaMask ", params.areaMask, " would be the crowd's ",
                 DT_CROWD_MAX_QUERY_FILTER_TYPE + 1, "th different one");
    return -1;
  }
  dtPolyRef ref = 0;
  Vec3 onMesh;
  if (!m.Snap(pos, filter, &ref, &onMesh)) {
    Log::Warning("nav crowd: agent not added: (", pos.x, ", ", pos.y, ", ", pos.z, ") is not near the mesh",
                 params.areaMask == kAllNavAreas ? "" : " (its areas of it)");
    return -1;
  }
  const dtCrowdAgentParams p = m.ToDetour(params, params.speed, filter);
  const int index = m.crowd->addAgent(glm::value_ptr(onMesh), &p);
  if (index < 0) {
    Log::Warning("nav crowd: agent not added: the crowd is full (", m.settings.maxAgents, ")");
    return -1;
  }
  const int id = m.nextId++;
  Impl::Agent& a = m.agents[id];
  a.index = index;
  a.params = params;
  a.appliedSpeed = params.speed;
  a.filter = filter;
  return id;
}

void NavCrowd::RemoveAgent(int id) {
  Impl::Agent* a = impl_->Find(id, "RemoveAgent");
  if (!a) return;
  impl_->crowd->removeAgent(a->index);
  impl_->agents.erase(id);
}

bool NavCrowd::Valid(int id) const { return impl_->Find(id) != nullptr; }
int NavCrowd::AgentCount() const { return int(impl_->agents.size()); }

bool NavCrowd::SetDestination(int id, Vec3 destination) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id, "SetDestination");
  if (!a) return false;
  dtPolyRef ref = 0;
  Vec3 onMesh;
  m.Clear(*a);
  if (!m.Snap(destination, a->filter, &ref, &onMesh) || !m.crowd->requestMoveTarget(a->index, ref, glm::value_ptr(onMesh))) {
    m.crowd->resetMoveTarget(a->index);
    a->state = Impl::State::Failed;
    return false;
  }
  a->destination = onMesh;
  a->state = Impl::State::Pending;
  return true;
}

void NavCrowd::ResetPath(int id) {
  Impl::Agent* a = impl_->Find(id, "ResetPath");
  if (!a) return;
  impl_->crowd->resetMoveTarget(a->index);
  impl_->Clear(*a);
}

void NavCrowd::SetSpeed(int id, float speed) {
  Impl::Agent* a = impl_->Find(id, "SetSpeed");
  if (!a) return;
  if (!std::isfinite(speed) || speed < 0) {
    Log::Warning("nav crowd: SetSpeed(", speed, ") on agent ", id, " ignored: not a speed");
    return;
  }
  a->params.speed = speed;
  impl_->ApplySpeed(*a, a->remaining);
}

bool NavCrowd::Warp(int id, Vec3 pos) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id, "Warp");
  if (!a) return false;
  dtPolyRef ref = 0;
  Vec3 onMesh;
  if (!m.Snap(pos, a->filter, &ref, &onMesh)) return false;
  // DetourCrowd has no teleport: a fresh agent at the new spot, under the same id.
  m.crowd->removeAgent(a->index);
  const dtCrowdAgentParams p = m.ToDetour(a->params, a->params.speed, a->filter);
  a->index = m.crowd->addAgent(glm::value_ptr(onMesh), &p);  // takes the slot just freed
  a->appliedSpeed = a->params.speed;
  if (a->index < 0) {
    Log::Error("nav crowd: agent ", id, " lost in Warp: no free slot");
    m.agents.erase(id);
    return false;
  }
  a->arrived = false;
  m.Clear(*a);
  return true;
}

void NavCrowd::Update(float dt) {
  Impl& m = *impl_;
  if (!std::isfinite(dt) || dt < 0) {
    Log::Warning("nav crowd: Update(", dt, ") ignored: not a time step");
    return;
  }
  if (dt == 0) return;
  const int steps = std::max(1, int(std::ceil(dt / kMaxStep)));
  const float h = dt / float(steps);
  for (int i = 0; i < steps; ++i) {
    m.crowd->update(h, nullptr);
    for (auto& [id, a] : m.agents) m.Poll(a);
  }
}

Vec3 NavCrowd::Position(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a ? ToVec(impl_->Crowd(*a)->npos) : Vec3(0);
}

Vec3 NavCrowd::Velocity(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a ? ToVec(impl_->Crowd(*a)->vel) : Vec3(0);
}

Vec3 NavCrowd::Destination(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a ? a->destination : Vec3(0);
}

float NavCrowd::RemainingDistance(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a ? a->remaining : kInfinity;
}

bool NavCrowd::PathPending(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->state == Impl::State::Pending;
}

bool NavCrowd::HasPath(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->state == Impl::State::Following;
}

bool NavCrowd::PathComplete(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->state == Impl::State::Following && a->complete;
}

bool NavCrowd::Arrived(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->state == Impl::State::Following && a->arrived;
}

}  // namespace ks
