#include "engine/nav/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/nav_detail.h"

namespace ks {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Longer frames are split: DetourCrowd's arrival slow-down oscillates when one step covers
// more than the slow-down radius.
constexpr float kMaxStep = 1.0f / 30.0f;

// DetourCrowd walks its whole pool of agent slots several times a step, used or not, so the
// pool starts at this and doubles when it is full, up to Settings::maxAgents.
constexpr int kFirstCapacity = 16;

// Velocity sampling for a few pedestrians passing one another: two refinements of seven
// directions on two rings find a clear way past one or two others. DetourCrowd's default
// refines five times, for dense crowds.
dtObstacleAvoidanceParams AvoidanceParams() {
  dtObstacleAvoidanceParams p{};
  p.velBias = 0.4f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 21;  // unused: DetourCrowd always samples adaptively
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 2;
  return p;
}

// What every agent does every step; avoidance and the corridor shortcut are chosen per step.
constexpr unsigned char kEveryStep = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_TOPO;
// An agent looks for a shortcut of its corridor (a ray cast) on one step in this many.
constexpr int kShortcutEvery = 4;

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
    float heldFor = 0;     // seconds spent near the end, with others about, hardly moving
    float arrivedLeft = 0;  // what was left of the path when it arrived
    float appliedSpeed = 0;  // the max speed DetourCrowd has now
    int filter = 0;          // DetourCrowd's query filter for its area mask
    // The straightened length of the corridor past the last corner DetourCrowd keeps, and
    // what it was measured on; see RemainingAlongPath.
    struct Tail {
      dtPolyRef from = 0, last = 0;
      int count = 0;
      std::uint64_t polys = 0;  // a hash of the corridor's polygons from `from` on
      float corner[3] = {0, 0, 0}, target[3] = {0, 0, 0};
      float length = 0;
      bool operator==(const Tail& o) const {
        return from == o.from && last == o.last && count == o.count && polys == o.polys && dtVequal(corner, o.corner) &&
               dtVequal(target, o.target);
      }
    } tail;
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
  std::uint64_t step = 0;  // DetourCrowd updates so far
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
    d.updateFlags = kEveryStep;  // ChooseWork adds the rest before each step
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
  // few corners; when the end is not among them the rest is straightened from the last of
  // them. That part of the corridor stays as it is while the agent walks up to it, so it is
  // straightened again only when it changes.
  float RemainingAlongPath(Agent& a, const dtCrowdAgent& ag) {
    const float* pos = ag.npos;
    if (ag.ncorners == 0) return dtVdist(pos, ag.corridor.getTarget());
    float sum = dtVdist(pos, &ag.cornerVerts[0]);
    for (int i = 1; i < ag.ncorners; ++i) sum += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
    if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) return sum;

    // The corner's polygon is the one the path enters there; straightening from it goes on
    // exactly as it would have from the agent.
    const float* corner = &ag.cornerVerts[(ag.ncorners - 1) * 3];
    const dtPolyRef* path = ag.corridor.getPath();
    const int n = ag.corridor.getPathCount();
    int k = 0;
    while (k < n && path[k] != ag.cornerPolys[ag.ncorners - 1]) ++k;
    if (k == n) return StraightLength(pos, ag.corridor.getTarget(), path, n);  // not expected; measured in full

    Agent::Tail key;
    key.from = path[k];
    key.last = path[n - 1];
    key.count = n - k;
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the polygon refs
    for (int i = k; i < n; ++i) h = (h ^ path[i]) * 1099511628211ull;
    key.polys = h;
    dtVcopy(key.corner, corner);
    dtVcopy(key.target, ag.corridor.getTarget());
    if (!(key == a.tail)) {
      key.length = StraightLength(corner, ag.corridor.getTarget(), path + k, n - k);
      a.tail = key;
    }
    return sum + a.tail.length;
  }

  // Length of the straightened path from `from` to `to` over `path`; the straight distance
  // when it cannot be straightened.
  float StraightLength(const float* from, const float* to, const dtPolyRef* path, int n) {
    straight.resize((std::size_t(n) + 2) * 3);  // grows once to the longest corridor
    int count = 0;
    if (dtStatusFailed(query->findStraightPath(from, to, path, n, straight.data(), nullptr, nullptr, &count, n + 2)) ||
        count == 0) {
      return dtVdist(from, to);
    }
    float sum = 0;
    for (int i = 1; i < count; ++i) sum += dtVdist(&straight[std::size_t(i - 1) * 3], &straight[std::size_t(i) * 3]);
    return sum;
  }

  // DetourCrowd does, every step, whatever each agent's flags ask. Sampling velocities is
  // worth it only with another agent within the query range (found by the last step: one
  // step late is a few centimetres) and while the agent may move at all; a corridor shortcut
  // only where the path bends ahead, and a few times a second is as good as every step.
  void ChooseWork() {
    ++step;
    for (auto& [id, a] : agents) {
      dtCrowdAgent& ag = *crowd->getEditableAgent(a.index);
      unsigned char flags = kEveryStep;
      if (ag.nneis > 0 && a.appliedSpeed > 0) flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      const bool straightToEnd = ag.ncorners > 0 && (ag.cornerFlags[0] & DT_STRAIGHTPATH_END);
      if (!straightToEnd && (step + std::uint64_t(a.index)) % kShortcutEvery == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
      ag.params.updateFlags = flags;
    }
  }

  // A new dtCrowd of twice the slots takes over every agent as it was: place, velocity,
  // corridor, corners and request. What DetourCrowd works out afresh each step (neighbours,
  // nearby walls) is left to it, and a path search it had queued is asked for again.
  bool Grow() {
    const int capacity = crowd->getAgentCount();  // the crowd's slots, taken or not
    if (capacity >= settings.maxAgents) return false;
    const int bigger = std::min(settings.maxAgents, capacity * 2);
    std::unique_ptr<dtCrowd, CrowdFree> next(dtAllocCrowd());
    if (!next || !next->init(bigger, settings.maxAgentRadius, data->mesh)) {
      Log::Error("nav crowd: could not make room for ", bigger, " agents");
      return false;
    }
    Configure(*next);
    for (std::size_t k = 1; k < filterMasks.size(); ++k) *next->getEditableFilter(int(k)) = *crowd->getFilter(int(k));

    std::vector<Agent*> order;
    order.reserve(agents.size());
    for (auto& [id, a] : agents) order.push_back(&a);
    std::sort(order.begin(), order.end(), [](const Agent* x, const Agent* y) { return x->index < y->index; });
    std::vector<int> moved(std::size_t(capacity), -1);  // old slot -> new slot
    for (const Agent* a : order) {
      const dtCrowdAgent& from = *crowd->getAgent(a->index);
      moved[std::size_t(a->index)] = next->addAgent(from.npos, &from.params);
      if (moved[std::size_t(a->index)] < 0) {
        Log::Error("nav crowd: could not move agents to a larger crowd");
        return false;
      }
    }
    for (Agent* a : order) {
      const dtCrowdAgent& from = *crowd->getAgent(a->index);
      dtCrowdAgent& to = *next->getEditableAgent(moved[std::size_t(a->index)]);
      to.state = from.state;
      to.partial = from.partial;
      to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
      to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
      to.topologyOptTime = from.topologyOptTime;
      to.nneis = 0;  // an agent removed since the last step is no neighbour any more
      for (int j = 0; j < from.nneis; ++j) {
        const int idx = moved[std::size_t(from.neis[j].idx)];
        if (idx < 0) continue;
        to.neis[to.nneis] = from.neis[j];
        to.neis[to.nneis++].idx = idx;
      }
      to.desiredSpeed = from.desiredSpeed;
      dtVcopy(to.npos, from.npos);
      dtVcopy(to.disp, from.disp);
      dtVcopy(to.dvel, from.dvel);
      dtVcopy(to.nvel, from.nvel);
      dtVcopy(to.vel, from.vel);
      std::copy(std::begin(from.cornerVerts), std::end(from.cornerVerts), std::begin(to.cornerVerts));
      std::copy(std::begin(from.cornerFlags), std::end(from.cornerFlags), std::begin(to.cornerFlags));
      std::copy(std::begin(from.cornerPolys), std::end(from.cornerPolys), std::begin(to.cornerPolys));
      to.ncorners = from.ncorners;
      to.targetState = from.targetState;
      to.targetRef = from.targetRef;
      dtVcopy(to.targetPos, from.targetPos);
      to.targetPathqRef = DT_PATHQ_INVALID;
      to.targetReplan = from.targetReplan;
      to.targetReplanTime = from.targetReplanTime;
      if (from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
        to.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
      }
    }
    for (Agent* a : order) a->index = moved[std::size_t(a->index)];
    crowd = std::move(next);
    return true;
  }

  static void Configure(dtCrowd& c) {
    const dtObstacleAvoidanceParams avoid = AvoidanceParams();
    c.setObstacleAvoidanceParams(0, &avoid);
  }

  // Reads DetourCrowd's state of one agent after a step.
  void Poll(Agent& a, float h) {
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
    const float left = RemainingAlongPath(a, ag);
    const float arriveAt = std::max(a.params.stoppingDistance, kArriveDistance);
    // Agents making for one spot hold each other off it for good (each one's separation
    // outweighs the others' pull to the end): one standing that long with its end no farther
    // than its nearest neighbour has got as far as it can, and counts as arrived.
    const bool held = ag.nneis > 0 && dtVlen(ag.vel) < 0.1f * a.params.speed &&
                      left <= std::max(kCrowdedArrivalRadii * a.params.radius, std::sqrt(ag.neis[0].dist));
    a.heldFor = held ? a.heldFor + h : 0.0f;
    if (!a.arrived && (left <= arriveAt || a.heldFor >= kCrowdedArrivalSeconds)) {
      a.arrived = true;
      a.arrivedLeft = left;
      a.heldFor = 0;
    } else if (a.arrived && left > std::max(arriveAt, a.arrivedLeft) + std::max(0.25f, a.params.radius)) {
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
    a.heldFor = 0;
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
  if (!m.crowd || !m.crowd->init(std::min(settings.maxAgents, kFirstCapacity), settings.maxAgentRadius, m.data->mesh)) {
    return fail("DetourCrowd init failed");
  }
  Impl::Configure(*m.crowd);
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
  int index = m.crowd->addAgent(glm::value_ptr(onMesh), &p);
  if (index < 0 && m.Grow()) index = m.crowd->addAgent(glm::value_ptr(onMesh), &p);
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
    m.ChooseWork();
    m.crowd->update(h, nullptr);
    for (auto& [id, a] : m.agents) m.Poll(a, h);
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
