#include "scenes/generators/city_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/data/generator.h"

namespace ks::gen {

int YawDegrees(Heading h) { return int(h) * 90; }

Mm Direction(Heading h) {
  switch (h) {
    case Heading::North: return {0, 1};
    case Heading::East: return {1, 0};
    case Heading::South: return {0, -1};
    case Heading::West: return {-1, 0};
  }
  return {0, 1};
}

Heading RightOf(Heading h) { return Heading((int(h) + 1) % 4); }

std::string MarkerName(int stage, int level, bool destination) {
  if (stage == 0 && level == 0 && destination) return "StartParking";
  return Cat("S", stage, "L", level, destination ? "Final" : "Start");
}

std::vector<std::pair<int, int>> CatalogueLevels() {
  std::vector<std::pair<int, int>> out;
  for (int l = 0; l < 8; ++l) out.emplace_back(0, l);
  for (int s = 1; s <= 7; ++s) {
    for (int l = 0; l < 4; ++l) out.emplace_back(s, l);
    if (s <= 3) out.emplace_back(s, 7);
  }
  return out;
}

Spot CityPlan::LaneSpot(const Segment& s, Heading h, int distance) const {
  const int quarter = roadWidth / 4;
  const Mm c = s.rect.Center();
  switch (h) {
    case Heading::East: return {{s.rect.x0 + distance, c.z - quarter}, h};
    case Heading::West: return {{s.rect.x1 - distance, c.z + quarter}, h};
    case Heading::North: return {{c.x + quarter, s.rect.z0 + distance}, h};
    case Heading::South: return {{c.x - quarter, s.rect.z1 - distance}, h};
  }
  return {c, h};
}

Heading CityPlan::OuterHeading(int ringPlace) const {
  const Segment& s = segments[std::size_t(ring[std::size_t(ringPlace)])];
  if (s.alongX) return s.line == 0 ? Heading::East : Heading::West;
  return s.line == 0 ? Heading::South : Heading::North;
}

namespace {

// A lane's own coordinates: `x` across from its kerb line (positive beyond the kerb, onto the
// pavement), `z` along from where the lane enters its segment.
Mm ToLane(const Segment& s, Heading h, Mm p) {
  switch (h) {
    case Heading::North: return {p.x - s.rect.x1, p.z - s.rect.z0};
    case Heading::South: return {s.rect.x0 - p.x, s.rect.z1 - p.z};
    case Heading::East: return {s.rect.z0 - p.z, p.x - s.rect.x0};
    case Heading::West: return {p.z - s.rect.z1, s.rect.x1 - p.x};
  }
  return p;
}

Mm FromLane(const Segment& s, Heading h, int across, int along) {
  switch (h) {
    case Heading::North: return {s.rect.x1 + across, s.rect.z0 + along};
    case Heading::South: return {s.rect.x0 - across, s.rect.z1 - along};
    case Heading::East: return {s.rect.x0 + along, s.rect.z0 - across};
    case Heading::West: return {s.rect.x1 - along, s.rect.z1 + across};
  }
  return {along, across};
}

Rect Around(Mm a, Mm b) { return {std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)}; }

}  // namespace

bool CityPlan::HasKerb(const Segment& s, Heading h) const {
  switch (h) {
    case Heading::East: return s.alongX && s.line > 0;
    case Heading::West: return s.alongX && s.line < d.blocksZ;
    case Heading::North: return !s.alongX && s.line < d.blocksX;
    case Heading::South: return !s.alongX && s.line > 0;
  }
  return false;
}

Rect CityPlan::StopArea(const BusStop& stop) const {
  const Segment& s = segments[std::size_t(stop.segment)];
  const Heading h = stop.spot.heading;
  return Around(FromLane(s, h, -kStopToKerb - kStopHalfWidth, stop.along - kStopBehind),
                FromLane(s, h, kStopBeyondKerb, stop.along + kStopAhead));
}

std::vector<PassengerTrip> PassengerTrips() {
  std::vector<PassengerTrip> out{{0, 2, 1}};
  for (int s = 1; s <= 3; ++s)
    for (int l : {0, 1, 2, 3, 7}) out.push_back({s, l, s == 3 && l == 3 ? 2 : 1});
  return out;
}

std::string StopName(int stage, int level, bool pick, int pair) {
  return Cat("S", stage, "L", level, pick ? "Pick" : "Drop", pair > 0 ? std::to_string(pair + 1) : std::string());
}

namespace {

int ToMm(float metres) { return int(std::lround(double(metres) * 1000.0)); }

// Every level's start and destination take a slot: a quarter, half or three quarters of the
// way along one lane of one segment, so no two markers share a place.
class Slots {
public:
  explicit Slots(std::size_t segments) : used_(segments * 2 * 3, false) {}
  static int Lane(Heading h) { return (h == Heading::East || h == Heading::North) ? 0 : 1; }
  std::size_t Id(int segment, Heading h, int slot) const { return (std::size_t(segment) * 2 + std::size_t(Lane(h))) * 3 + std::size_t(slot); }
  bool Used(int segment, Heading h, int slot) const { return used_[Id(segment, h, slot)]; }
  void Take(int segment, Heading h, int slot) { used_[Id(segment, h, slot)] = true; }

private:
  std::vector<bool> used_;
};

struct Candidate {
  int segment = 0;
  Heading heading = Heading::North;
  int slot = 0;
};

class Planner {
public:
  Planner(const CityDescription& d, CityPlan& p) : d_(d), p_(p), rng_(d.seed) {}
  bool Run(std::string& error);

private:
  void Grid();
  void Blocks();
  void Lots(const Block& b);
  void Park(const Rect& area, int spacing, int skipOneIn);
  void Lamps();
  void Ring();
  void Sites();
  void Traffic();
  void Walkers();
  bool Markers(std::string& error);
  bool Stops(std::string& error);

  // ---- the passenger trips' stops
  // A place in a lane: the lane (LaneId) and the distance from where it enters its segment.
  struct LanePoint {
    int lane = -1;
    int along = 0;
  };
  static int LaneId(int segment, Heading h) { return segment * 2 + Slots::Lane(h); }
  Heading LaneHeading(int lane) const {
    const bool first = lane % 2 == 0;
    if (p_.segments[std::size_t(lane / 2)].alongX) return first ? Heading::East : Heading::West;
    return first ? Heading::North : Heading::South;
  }
  bool LaneOf(const Spot& spot, LanePoint& out) const;
  // The lanes out of the crossing a lane runs into, leaving out the way back.
  std::vector<int> NextLanes(int lane) const;
  // Driving distances between the lanes' entries, through at least one crossing.
  void LaneDistances();
  // The length of the shortest drive from `a` to `b`, turning only at crossings; -1 when
  // there is none.
  long long Drive(LanePoint a, LanePoint b) const;
  // Where in a lane a stop's origin may go (closed ranges of `along`, increasing).
  std::vector<std::pair<int, int>> FreeOrigins(int lane) const;
  // The free place with the smallest score, on whole metres along its lane; a lane of -1
  // when no place scores.
  using Score = std::array<long long, 3>;
  LanePoint BestPlace(const std::function<std::optional<Score>(LanePoint)>& score) const;
  Mm StopOrigin(LanePoint at) const;
  int AddStop(const PassengerTrip& trip, bool pick, int pair, LanePoint at);
  // One trip's stops, in driving order; false with `error` when they find no room.
  bool PlaceTrip(const PassengerTrip& trip, LanePoint start, LanePoint dest, Mm destAt, std::string& error);

  std::vector<long long> laneDistance_;  // lanes x lanes, -1 unreachable
  std::vector<Rect> stopClear_;  // what a stop keeps clear of, each grown by its margin
  std::vector<std::pair<Rect, std::size_t>> markerClear_;  // the same for each marker (its index)
  std::vector<Rect> posts_;      // lamp posts: clear of the stop's door, walk and sign only
  const PassengerTrip* ownMarkersOnly_ = nullptr;  // set: other levels' markers do not count

  int SegmentIndex(bool alongX, int line, int index) const {
    const int nx = d_.blocksX, nz = d_.blocksZ;
    return alongX ? line * nx + index : (nz + 1) * nx + line * nz + index;
  }
  Heading Heading0(const Segment& s) const { return s.alongX ? Heading::East : Heading::North; }
  Heading Heading1(const Segment& s) const { return s.alongX ? Heading::West : Heading::South; }
  int SlotDistance(const Segment& s, int slot) const { return s.Length() * (slot + 1) / 4; }
  int AddMarker(int stage, int level, bool destination, Spot spot) {
    p_.markers.push_back(Marker{MarkerName(stage, level, destination), spot, stage, level, destination});
    return int(p_.markers.size()) - 1;
  }
  int AddSlotMarker(int stage, int level, bool destination, const Candidate& c) {
    slots_->Take(c.segment, c.heading, c.slot);
    const Segment& s = p_.segments[std::size_t(c.segment)];
    return AddMarker(stage, level, destination, p_.LaneSpot(s, c.heading, SlotDistance(s, c.slot)));
  }
  // A free slot at a ring place's outer lane, the middle one first; false when all are taken.
  bool RingSlot(int ringPlace, Candidate& out) const;
  // Free slots; `start` leaves out the lanes traffic drives (a bus placed there could land
  // on a car) and, for a take-off, keeps to the long roads.
  std::vector<Candidate> FreeSlots(bool start, bool flying) const;
  static long long Distance(Mm a, Mm b) { return std::llabs(static_cast<long long>(a.x) - b.x) + std::llabs(static_cast<long long>(a.z) - b.z); }

  const CityDescription& d_;
  CityPlan& p_;
  SeededRandom rng_;
  std::unique_ptr<Slots> slots_;
  std::vector<bool> trafficLane_;  // by segment * 2 + Slots::Lane
  int tutorialRing_ = -1;
};

bool Planner::Run(std::string& error) {
  Grid();
  Blocks();
  Lamps();
  Ring();
  Sites();
  Traffic();
  Walkers();
  return Markers(error) && Stops(error);
}

void Planner::Grid() {
  p_.d = d_;
  p_.roadWidth = ToMm(d_.roadWidth);
  p_.pavement = ToMm(d_.pavementWidth);
  p_.kerb = ToMm(d_.kerbHeight);
  p_.blockX = ToMm(d_.blockSizeX);
  p_.blockZ = ToMm(d_.blockSizeZ);
  p_.margin = ToMm(d_.margin);
  const int w = p_.roadWidth, nx = d_.blocksX, nz = d_.blocksZ;
  const int sizeX = nx * p_.blockX + (nx + 1) * w;
  const int sizeZ = nz * p_.blockZ + (nz + 1) * w;
  const int minX = -sizeX / 2, minZ = -sizeZ / 2;
  p_.city = {minX, minZ, minX + sizeX, minZ + sizeZ};
  p_.ground = {p_.city.x0 - p_.margin, p_.city.z0 - p_.margin, p_.city.x1 + p_.margin, p_.city.z1 + p_.margin};
  for (int i = 0; i <= nx; ++i) p_.roadAlongZ.push_back(minX + w / 2 + i * (p_.blockX + w));
  for (int j = 0; j <= nz; ++j) p_.roadAlongX.push_back(minZ + w / 2 + j * (p_.blockZ + w));

  // Segments along x (rows of roads), then along z; SegmentIndex relies on this order.
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int z = p_.roadAlongX[std::size_t(j)];
      const int x0 = p_.roadAlongZ[std::size_t(i)] + w / 2, x1 = p_.roadAlongZ[std::size_t(i) + 1] - w / 2;
      p_.segments.push_back(Segment{{x0, z - w / 2, x1, z - w / 2 + w}, true, j, i});
    }
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j < nz; ++j) {
      const int x = p_.roadAlongZ[std::size_t(i)];
      const int z0 = p_.roadAlongX[std::size_t(j)] + w / 2, z1 = p_.roadAlongX[std::size_t(j) + 1] - w / 2;
      p_.segments.push_back(Segment{{x - w / 2, z0, x - w / 2 + w, z1}, false, i, j});
    }
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const int x = p_.roadAlongZ[std::size_t(i)], z = p_.roadAlongX[std::size_t(j)];
      p_.crossings.push_back({x - w / 2, z - w / 2, x - w / 2 + w, z - w / 2 + w});
    }
}

void Planner::Blocks() {
  const int nx = d_.blocksX, nz = d_.blocksZ, w = p_.roadWidth;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int x0 = p_.roadAlongZ[std::size_t(i)] + w / 2, z0 = p_.roadAlongX[std::size_t(j)] + w / 2;
      p_.blocks.push_back(Block{i, j, {x0, z0, p_.roadAlongZ[std::size_t(i) + 1] - w / 2, p_.roadAlongX[std::size_t(j) + 1] - w / 2}, false});
    }
  // Parks: distinct blocks drawn in turn.
  std::vector<int> order(p_.blocks.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = int(k);
  for (int k = 0; k < d_.parks; ++k) {
    const int pick = rng_.RangeInt(k, int(order.size()) - 1);
    std::swap(order[std::size_t(k)], order[std::size_t(pick)]);
    p_.blocks[std::size_t(order[std::size_t(k)])].park = true;
  }
  for (const Block& b : p_.blocks) {
    if (b.park)
      Park(b.rect.Inset(p_.pavement + 2000), 9000, 4);
    else
      Lots(b);
  }
}

void Planner::Lots(const Block& b) {
  const Rect in = b.rect.Inset(p_.pavement);
  // Lots of 16 to 26 m a side, as many as fit.
  auto count = [&](int size) { return rng_.RangeInt(std::max(1, size / 26000), std::max(1, size / 16000)); };
  const int kx = count(in.SizeX()), kz = count(in.SizeZ());
  const int minStoreys = std::max(1, (ToMm(d_.buildingHeightMin) + kStoreyHeight - 1) / kStoreyHeight);
  const int maxStoreys = std::max(minStoreys, ToMm(d_.buildingHeightMax) / kStoreyHeight);
  // Taller towards the middle of the city: the top of the range is open at the centre and
  // closes to a third of it at the corners.
  const Mm c = b.rect.Center();
  const long long reach = std::max<long long>(1, (static_cast<long long>(p_.city.SizeX()) + p_.city.SizeZ()) / 2);
  const long long off = std::llabs(static_cast<long long>(c.x)) + std::llabs(static_cast<long long>(c.z));
  const int openPerMille = int(1000 - std::min<long long>(666, off * 666 / reach));
  const int topStoreys = minStoreys + (maxStoreys - minStoreys) * openPerMille / 1000;
  const int blockIndex = int(&b - p_.blocks.data());
  for (int a = 0; a < kx; ++a)
    for (int e = 0; e < kz; ++e) {
      const Rect lot{in.x0 + in.SizeX() * a / kx, in.z0 + in.SizeZ() * e / kz, in.x0 + in.SizeX() * (a + 1) / kx,
                     in.z0 + in.SizeZ() * (e + 1) / kz};
      if (rng_.RangeInt(0, 9) == 0) {  // now and then a small square with trees instead
        Park(lot.Inset(2500), 7000, 3);
        continue;
      }
      Rect f{lot.x0 + rng_.RangeInt(500, 2500), lot.z0 + rng_.RangeInt(500, 2500), lot.x1 - rng_.RangeInt(500, 2500),
             lot.z1 - rng_.RangeInt(500, 2500)};
      if (f.SizeX() < 6000 || f.SizeZ() < 6000) f = lot.Inset(500);
      Building bld;
      bld.footprint = f;
      bld.storeys = rng_.RangeInt(minStoreys, topStoreys);
      bld.height = bld.storeys * kStoreyHeight;
      bld.facade = rng_.RangeInt(0, kFacadeCount - 1);
      p_.buildings.push_back(bld);
      p_.buildingBlock.push_back(blockIndex);
    }
}

void Planner::Park(const Rect& area, int spacing, int skipOneIn) {
  if (area.SizeX() <= 0 || area.SizeZ() <= 0) return;
  const int nx = std::max(1, area.SizeX() / spacing), nz = std::max(1, area.SizeZ() / spacing);
  const int jitter = spacing / 6;
  for (int a = 0; a < nx; ++a)
    for (int e = 0; e < nz; ++e) {
      if (rng_.RangeInt(1, skipOneIn) == 1) continue;
      Tree t;
      t.at = {area.x0 + area.SizeX() * (2 * a + 1) / (2 * nx) + rng_.RangeInt(-jitter, jitter),
              area.z0 + area.SizeZ() * (2 * e + 1) / (2 * nz) + rng_.RangeInt(-jitter, jitter)};
      t.trunkHeight = rng_.RangeInt(2200, 3400);
      t.crownRadius = rng_.RangeInt(1600, 2600);
      p_.trees.push_back(t);
    }
}

void Planner::Lamps() {
  const int spacing = ToMm(d_.streetLightSpacing);
  const int inset = 600;
  for (const Block& b : p_.blocks) {
    const Rect r = b.rect.Inset(inset);
    struct Side {
      Mm from, to;
      Heading facing;
    };
    const Side sides[] = {{{r.x0, r.z0}, {r.x1, r.z0}, Heading::South},
                          {{r.x1, r.z0}, {r.x1, r.z1}, Heading::East},
                          {{r.x1, r.z1}, {r.x0, r.z1}, Heading::North},
                          {{r.x0, r.z1}, {r.x0, r.z0}, Heading::West}};
    for (const Side& s : sides) {
      const int len = std::abs(s.to.x - s.from.x) + std::abs(s.to.z - s.from.z);
      const int n = std::max(1, len / spacing);
      for (int k = 0; k < n; ++k) {
        const Mm at{s.from.x + (s.to.x - s.from.x) * (2 * k + 1) / (2 * n), s.from.z + (s.to.z - s.from.z) * (2 * k + 1) / (2 * n)};
        p_.lamps.push_back(Lamp{at, s.facing});
      }
    }
  }
}

void Planner::Ring() {
  const int nx = d_.blocksX, nz = d_.blocksZ;
  for (int i = 0; i < nx; ++i) p_.ring.push_back(SegmentIndex(true, 0, i));
  for (int j = 0; j < nz; ++j) p_.ring.push_back(SegmentIndex(false, nx, j));
  for (int i = nx - 1; i >= 0; --i) p_.ring.push_back(SegmentIndex(true, nz, i));
  for (int j = nz - 1; j >= 0; --j) p_.ring.push_back(SegmentIndex(false, 0, j));
}

void Planner::Sites() {
  const int n = int(p_.ring.size());
  std::vector<int> order(p_.ring.size());
  for (int k = 0; k < n; ++k) order[std::size_t(k)] = k;
  std::vector<bool> site(p_.ring.size(), false);
  auto place = [&](SiteKind kind, int k) {
    const int pick = rng_.RangeInt(k, n - 1);
    std::swap(order[std::size_t(k)], order[std::size_t(pick)]);
    const int r = order[std::size_t(k)];
    site[std::size_t(r)] = true;
    const Segment& s = p_.segments[std::size_t(p_.ring[std::size_t(r)])];
    const Heading h = p_.OuterHeading(r);
    // The outer kerb at the middle of the segment: the lane's right edge.
    const Spot mid = p_.LaneSpot(s, h, s.Length() / 2);
    const Mm right = Direction(RightOf(h));
    const int toKerb = p_.roadWidth / 2 - p_.roadWidth / 4;
    p_.sites.push_back(Site{kind, r, {mid.at.x + right.x * toKerb, mid.at.z + right.z * toKerb}, h, s.Length()});
  };
  int k = 0;
  for (int a = 0; a < d_.fuelStations; ++a) place(SiteKind::FuelStation, k++);
  for (int a = 0; a < d_.workshops; ++a) place(SiteKind::Workshop, k++);
  for (int a = 0; a < d_.garages; ++a) place(SiteKind::Garage, k++);
  // The driving lesson: a ring segment with no site beside it or on the next segment, so
  // the lesson's road stays clear of cars turning in.
  std::vector<int> free;
  for (int r = 0; r < n; ++r)
    if (!site[std::size_t(r)] && !site[std::size_t((r + 1) % n)]) free.push_back(r);
  tutorialRing_ = free[std::size_t(rng_.RangeInt(0, int(free.size()) - 1))];
}

void Planner::Traffic() {
  trafficLane_.assign(p_.segments.size() * 2, false);
  if (d_.traffic == 0) return;
  const int loops = std::min<int>(d_.traffic, int(p_.blocks.size()));
  std::vector<int> order(p_.blocks.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = int(k);
  const int q = p_.roadWidth / 4;
  const int cut = 3000;  // corners are cut 3 m before and after, so cars turn in three moves
  for (int k = 0; k < loops; ++k) {
    const int pick = rng_.RangeInt(k, int(order.size()) - 1);
    std::swap(order[std::size_t(k)], order[std::size_t(pick)]);
    const Block& block = p_.blocks[std::size_t(order[std::size_t(k)])];
    const Rect r = block.rect;
    auto mark = [&](bool alongX, int line, int index, Heading h) {
      trafficLane_[std::size_t(SegmentIndex(alongX, line, index)) * 2 + std::size_t(Slots::Lane(h))] = true;
    };
    mark(false, block.i, block.j, Heading::North);
    mark(true, block.j + 1, block.i, Heading::East);
    mark(false, block.i + 1, block.j, Heading::South);
    mark(true, block.j, block.i, Heading::West);
    // The lane next to the block, driven with the block on the right: up its -x side,
    // along +z, down +x, back along -z.
    const Rect lane{r.x0 - q, r.z0 - q, r.x1 + q, r.z1 + q};
    struct Corner {
      Mm at;
      Heading in, out;
    };
    const Corner corners[] = {{{lane.x0, lane.z1}, Heading::North, Heading::East},
                              {{lane.x1, lane.z1}, Heading::East, Heading::South},
                              {{lane.x1, lane.z0}, Heading::South, Heading::West},
                              {{lane.x0, lane.z0}, Heading::West, Heading::North}};
    Loop loop;
    for (const Corner& c : corners) {
      const Mm a = Direction(c.in), b = Direction(c.out);
      loop.points.push_back({c.at.x - a.x * cut, c.at.z - a.z * cut});
      loop.points.push_back({c.at.x - a.x * cut * 3 / 10 + b.x * cut * 3 / 10, c.at.z - a.z * cut * 3 / 10 + b.z * cut * 3 / 10});
      loop.points.push_back({c.at.x + b.x * cut, c.at.z + b.z * cut});
    }
    p_.trafficLoops.push_back(std::move(loop));
  }
  for (int c = 0; c < d_.traffic; ++c) {
    const int loop = c % loops;
    const int lap = c / loops;  // a second car on a loop starts half way round
    const int points = int(p_.trafficLoops[std::size_t(loop)].points.size());
    p_.cars.push_back(Car{loop, (lap * points / 2) % points, rng_.RangeInt(6000, 9000), rng_.RangeInt(0, kCarColourCount - 1)});
  }
}

void Planner::Walkers() {
  for (int k = 0; k < d_.pedestrians; ++k) {
    const Rect& block = p_.blocks[std::size_t(rng_.RangeInt(0, int(p_.blocks.size()) - 1))].rect;
    Loop loop;
    // Half of them walk the other way round, on the other half of the pavement: two walkers
    // heading for one corner from opposite sides would hold each other off it for good.
    if (rng_.RangeInt(0, 1) == 0) {
      const Rect r = block.Inset(p_.pavement / 4);
      loop.points = {{r.x0, r.z0}, {r.x0, r.z1}, {r.x1, r.z1}, {r.x1, r.z0}};
    } else {
      const Rect r = block.Inset(p_.pavement * 3 / 4);
      loop.points = {{r.x0, r.z0}, {r.x1, r.z0}, {r.x1, r.z1}, {r.x0, r.z1}};
    }
    std::rotate(loop.points.begin(), loop.points.begin() + rng_.RangeInt(0, 3), loop.points.end());
    p_.walkLoops.push_back(std::move(loop));
    p_.walkers.push_back(Walker{k, rng_.RangeInt(1100, 1600)});
  }
}

bool Planner::RingSlot(int ringPlace, Candidate& out) const {
  const int n = int(p_.ring.size());
  const int r = ((ringPlace % n) + n) % n;
  const Heading h = p_.OuterHeading(r);
  for (int slot : {1, 2, 0}) {
    if (!slots_->Used(p_.ring[std::size_t(r)], h, slot)) {
      out = Candidate{p_.ring[std::size_t(r)], h, slot};
      return true;
    }
  }
  return false;
}

std::vector<Candidate> Planner::FreeSlots(bool start, bool flying) const {
  std::vector<Candidate> out;
  const int nx = d_.blocksX;
  for (int s = 0; s < int(p_.segments.size()); ++s) {
    const Segment& seg = p_.segments[std::size_t(s)];
    for (Heading h : {Heading0(seg), Heading1(seg)}) {
      if (start && trafficLane_[std::size_t(s) * 2 + std::size_t(Slots::Lane(h))]) continue;
      // A take-off wants the long way ahead: along x, toward the far side of the city.
      if (start && flying && (!seg.alongX || (h == Heading::East) != (seg.index < (nx + 1) / 2))) continue;
      for (int slot = 0; slot < 3; ++slot)
        if (!slots_->Used(s, h, slot)) out.push_back(Candidate{s, h, slot});
    }
  }
  return out;
}

bool Planner::Markers(std::string& error) {
  slots_ = std::make_unique<Slots>(p_.segments.size());
  const int n = int(p_.ring.size());

  // Stage 0 level 0, the driving lesson, on the outer lane of a quiet ring segment: the bus
  // backs into the practice zone behind it, then drives on to "StartParking" at the far end.
  {
    const int seg = p_.ring[std::size_t(tutorialRing_)];
    const Segment& s = p_.segments[std::size_t(seg)];
    const Heading h = p_.OuterHeading(tutorialRing_);
    for (int slot = 0; slot < 3; ++slot) slots_->Take(seg, h, slot);
    AddMarker(0, 0, false, p_.LaneSpot(s, h, 18000));
    AddMarker(0, 0, true, p_.LaneSpot(s, h, s.Length() - 10000));
    p_.practice = p_.LaneSpot(s, h, 6000);
  }

  // Lessons that begin just before a site: refuelling (stage 0 level 3) and the repair
  // lesson (level 7), each on the outer lane of the segment before its site.
  auto firstSite = [&](SiteKind kind) -> const Site* {
    for (const Site& s : p_.sites)
      if (s.kind == kind) return &s;
    return nullptr;
  };
  struct Lesson {
    int level;
    const Site* site;
  };
  Lesson lessons[] = {{3, firstSite(SiteKind::FuelStation)}, {7, firstSite(SiteKind::Workshop)}};
  for (Lesson& l : lessons) {
    Candidate c;
    if (!RingSlot(l.site->ring - 1, c)) return error = "no free place before a site for a lesson", false;
    AddSlotMarker(0, l.level, false, c);
  }
  for (Lesson& l : lessons) {
    Candidate c;
    bool found = false;
    for (int ahead = 2; ahead < n + 2 && !found; ++ahead) found = RingSlot(l.site->ring + ahead, c);
    if (!found) return error = "no free place on the outer ring for a lesson's destination", false;
    AddSlotMarker(0, l.level, true, c);
  }

  // Everything else: a start anywhere, and a destination at a distance that grows with the
  // stage (flying stages fly far).
  for (auto [stage, level] : CatalogueLevels()) {
    if (stage == 0 && (level == 0 || level == 3 || level == 7)) continue;
    const bool flying = stage >= 4;
    std::vector<Candidate> starts = FreeSlots(true, flying);
    if (starts.empty()) starts = FreeSlots(true, false);
    if (starts.empty()) starts = FreeSlots(false, false);
    if (starts.empty()) return error = Cat("no free road place left for the start of stage ", stage, " level ", level), false;
    const Candidate sc = starts[std::size_t(rng_.RangeInt(0, int(starts.size()) - 1))];
    const int start = AddSlotMarker(stage, level, false, sc);
    const Mm from = p_.markers[std::size_t(start)].spot.at;

    static const int kNear[8] = {90, 150, 220, 300, 350, 350, 350, 350};  // metres
    static const int kFar[8] = {220, 300, 400, 520, 2000, 2000, 2000, 2000};
    const long long lo = kNear[stage] * 1000LL, hi = kFar[stage] * 1000LL;
    std::vector<Candidate> ends = FreeSlots(false, false);
    if (ends.empty()) return error = Cat("no free road place left for the destination of stage ", stage, " level ", level), false;
    std::vector<Candidate> inRange;
    for (const Candidate& c : ends) {
      const Segment& s = p_.segments[std::size_t(c.segment)];
      const long long dist = Distance(from, p_.LaneSpot(s, c.heading, SlotDistance(s, c.slot)).at);
      if (dist >= lo && dist <= hi) inRange.push_back(c);
    }
    Candidate ec;
    if (!inRange.empty()) {
      ec = inRange[std::size_t(rng_.RangeInt(0, int(inRange.size()) - 1))];
    } else {
      // A small city: the place nearest to the wanted range.
      long long best = -1;
      for (const Candidate& c : ends) {
        const Segment& s = p_.segments[std::size_t(c.segment)];
        const long long dist = Distance(from, p_.LaneSpot(s, c.heading, SlotDistance(s, c.slot)).at);
        const long long miss = dist < lo ? lo - dist : (dist > hi ? dist - hi : 0);
        if (best < 0 || miss < best) best = miss, ec = c;
      }
    }
    AddSlotMarker(stage, level, true, ec);
    if (stage == 0 && level == 2) {
      const Mm ahead = Direction(sc.heading);
      const Spot s = p_.markers[std::size_t(start)].spot;
      p_.guide = Spot{{s.at.x + ahead.x * 10000, s.at.z + ahead.z * 10000}, s.heading};
    }
  }
  std::stable_sort(p_.markers.begin(), p_.markers.end(), [](const Marker& a, const Marker& b) {
    if (a.stage != b.stage) return a.stage < b.stage;
    if (a.level != b.level) return a.level < b.level;
    return !a.destination && b.destination;
  });
  return true;
}

bool Planner::LaneOf(const Spot& spot, LanePoint& out) const {
  const bool alongX = spot.heading == Heading::East || spot.heading == Heading::West;
  for (int k = 0; k < int(p_.segments.size()); ++k) {
    const Segment& s = p_.segments[std::size_t(k)];
    if (s.alongX != alongX || !s.rect.Contains(spot.at)) continue;
    out = LanePoint{LaneId(k, spot.heading), ToLane(s, spot.heading, spot.at).z};
    return true;
  }
  return false;
}

std::vector<int> Planner::NextLanes(int lane) const {
  const Segment& s = p_.segments[std::size_t(lane / 2)];
  const Heading h = LaneHeading(lane);
  // The crossing ahead, by its road along z (column) and its road along x (row).
  int column = 0, row = 0;
  if (s.alongX) {
    row = s.line;
    column = h == Heading::East ? s.index + 1 : s.index;
  } else {
    column = s.line;
    row = h == Heading::North ? s.index + 1 : s.index;
  }
  const Heading back = Heading((int(h) + 2) % 4);
  std::vector<int> out;
  for (Heading next : {Heading::North, Heading::East, Heading::South, Heading::West}) {
    if (next == back) continue;
    switch (next) {
      case Heading::East:
        if (column < d_.blocksX) out.push_back(LaneId(SegmentIndex(true, row, column), next));
        break;
      case Heading::West:
        if (column > 0) out.push_back(LaneId(SegmentIndex(true, row, column - 1), next));
        break;
      case Heading::North:
        if (row < d_.blocksZ) out.push_back(LaneId(SegmentIndex(false, column, row), next));
        break;
      case Heading::South:
        if (row > 0) out.push_back(LaneId(SegmentIndex(false, column, row - 1), next));
        break;
    }
  }
  return out;
}

void Planner::LaneDistances() {
  const int n = int(p_.segments.size()) * 2;
  const long long w = p_.roadWidth;
  laneDistance_.assign(std::size_t(n) * std::size_t(n), -1);
  std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
  for (int l = 0; l < n; ++l) next[std::size_t(l)] = NextLanes(l);
  auto length = [&](int lane) { return static_cast<long long>(p_.segments[std::size_t(lane / 2)].Length()); };
  for (int from = 0; from < n; ++from) {
    long long* dist = &laneDistance_[std::size_t(from) * std::size_t(n)];
    std::vector<bool> done(std::size_t(n), false);
    std::vector<std::pair<long long, int>> open;  // a heap, nearest first
    auto reach = [&](int lane, long long d) {
      if (done[std::size_t(lane)] || (dist[lane] >= 0 && dist[lane] <= d)) return;
      dist[lane] = d;
      open.emplace_back(d, lane);
      std::push_heap(open.begin(), open.end(), std::greater<>());
    };
    for (int l : next[std::size_t(from)]) reach(l, length(from) + w);
    while (!open.empty()) {
      std::pop_heap(open.begin(), open.end(), std::greater<>());
      const auto [d, lane] = open.back();
      open.pop_back();
      if (done[std::size_t(lane)] || d != dist[lane]) continue;
      done[std::size_t(lane)] = true;
      for (int l : next[std::size_t(lane)]) reach(l, d + length(lane) + w);
    }
  }
}

long long Planner::Drive(LanePoint a, LanePoint b) const {
  if (a.lane == b.lane && b.along >= a.along) return b.along - a.along;
  const std::size_t n = p_.segments.size() * 2;
  const long long d = laneDistance_[std::size_t(a.lane) * n + std::size_t(b.lane)];
  return d < 0 ? -1 : d - a.along + b.along;
}

std::vector<std::pair<int, int>> Planner::FreeOrigins(int lane) const {
  const Segment& s = p_.segments[std::size_t(lane / 2)];
  const Heading h = LaneHeading(lane);
  if (!p_.HasKerb(s, h)) return {};
  // Clear of the zebra crossings at the segment's ends.
  const int clear = 4000;
  const int lo = clear + kStopBehind, hi = s.Length() - clear - kStopAhead;
  std::vector<std::pair<int, int>> blocked;
  // The origins at which the stop, reaching `behind` back from its origin, would meet `r`.
  auto block = [&](const Rect& r, int behind) {
    const Mm a = ToLane(s, h, {r.x0, r.z0}), b = ToLane(s, h, {r.x1, r.z1});
    const int acrossLo = std::min(a.x, b.x), acrossHi = std::max(a.x, b.x);
    if (acrossHi <= -kStopToKerb - kStopHalfWidth || acrossLo >= kStopBeyondKerb) return;
    blocked.emplace_back(std::min(a.z, b.z) - kStopAhead, std::max(a.z, b.z) + behind);
  };
  for (const Rect& r : stopClear_) block(r, kStopBehind);
  for (const auto& [r, marker] : markerClear_) {
    const Marker& m = p_.markers[marker];
    if (ownMarkersOnly_ && (m.stage != ownMarkersOnly_->stage || m.level != ownMarkersOnly_->level)) continue;
    block(r, kStopBehind);
  }
  // A lamp post may stand at the kerb beside the back of the bay, not where the passengers
  // walk between the pavement and the doors or at the sign.
  const int walkBehind = 3000;
  for (const Rect& r : posts_) block(r, walkBehind);
  std::sort(blocked.begin(), blocked.end());
  std::vector<std::pair<int, int>> out;
  int at = lo;
  for (auto [a, b] : blocked) {
    if (b < at) continue;
    if (a > hi) break;
    if (a - 1 >= at) out.emplace_back(at, a - 1);
    at = std::max(at, b + 1);
  }
  if (at <= hi) out.emplace_back(at, hi);
  return out;
}

Planner::LanePoint Planner::BestPlace(const std::function<std::optional<Score>(LanePoint)>& score) const {
  LanePoint best;
  Score bestScore{};
  const int n = int(p_.segments.size()) * 2;
  for (int lane = 0; lane < n; ++lane)
    for (auto [a, b] : FreeOrigins(lane))
      for (int along = (a + 999) / 1000 * 1000; along <= b; along += 1000) {
        const std::optional<Score> sc = score(LanePoint{lane, along});
        if (sc && (best.lane < 0 || *sc < bestScore)) {
          best = LanePoint{lane, along};
          bestScore = *sc;
        }
      }
  return best;
}

Mm Planner::StopOrigin(LanePoint at) const {
  return FromLane(p_.segments[std::size_t(at.lane / 2)], LaneHeading(at.lane), -kStopToKerb, at.along);
}

int Planner::AddStop(const PassengerTrip& trip, bool pick, int pair, LanePoint at) {
  const int segment = at.lane / 2;
  const Heading h = LaneHeading(at.lane);
  BusStop stop;
  stop.name = StopName(trip.stage, trip.level, pick, pair);
  stop.stage = trip.stage;
  stop.level = trip.level;
  stop.pick = pick;
  stop.segment = segment;
  stop.along = at.along;
  stop.spot = Spot{StopOrigin(at), h};
  p_.stops.push_back(stop);
  stopClear_.push_back(p_.StopArea(stop).Inset(-1000));
  return int(p_.stops.size()) - 1;
}

// A stop stands at the kerb of a straight stretch, clear of the crossings, the markers, the
// lamp posts, the sites and every other stop (of any level: a level shows only its own, but
// the city should read well whichever is shown; only a city too crowded for that lets a
// level's stops stand on other levels' markers). Distances are drives by the lanes, turning
// at crossings. A trip's first pick-up is the place ahead of the start that adds the least to
// the drive to the destination, the nearest such; its last drop the last place short of the
// destination on a shortest way there, or else the place nearest to the destination. A trip
// with two pick-ups drops its first passengers where the drive from the pick-up to the last
// drop is split about evenly, and picks the next ones up soon after. A traffic lane counts as
// a detour, so stops keep off them where the way allows: a bus in the bay halts the car behind.
bool Planner::Stops(std::string& error) {
  stopClear_.clear();
  markerClear_.clear();
  posts_.clear();
  LaneDistances();
  auto across = [&](const Spot& at, int width, int length) {
    const bool alongZ = at.heading == Heading::North || at.heading == Heading::South;
    const int hx = (alongZ ? width : length) / 2, hz = (alongZ ? length : width) / 2;
    return Rect{at.at.x - hx, at.at.z - hz, at.at.x + hx, at.at.z + hz};
  };
  const int margin = 1000;
  for (std::size_t k = 0; k < p_.markers.size(); ++k)
    markerClear_.emplace_back(across(p_.markers[k].spot, kZoneWidth, kZoneLength).Inset(-margin), k);
  stopClear_.push_back(across(p_.guide, 1400, 5000).Inset(-margin));
  stopClear_.push_back(across(p_.practice, kZoneWidth, 6000).Inset(-margin));
  for (const Lamp& l : p_.lamps) posts_.push_back(Rect{l.at.x - 300, l.at.z - 300, l.at.x + 300, l.at.z + 300});
  for (const Site& site : p_.sites) {
    const Mm ahead = Direction(site.heading), out = Direction(RightOf(site.heading));
    const int half = site.length / 2, deep = 32000;
    stopClear_.push_back(Around({site.origin.x - ahead.x * half, site.origin.z - ahead.z * half},
                                {site.origin.x + ahead.x * half + out.x * deep, site.origin.z + ahead.z * half + out.z * deep})
                             .Inset(-margin));
  }

  auto find = [&](const std::string& name) -> const Marker* {
    for (const Marker& m : p_.markers)
      if (m.name == name) return &m;
    return nullptr;
  };
  for (const PassengerTrip& trip : PassengerTrips()) {
    const std::string level = Cat("stage ", trip.stage, " level ", trip.level);
    const Marker* start = find(MarkerName(trip.stage, trip.level, false));
    const Marker* dest = find(MarkerName(trip.stage, trip.level, true));
    LanePoint S, T;
    if (!start || !dest || !LaneOf(start->spot, S) || !LaneOf(dest->spot, T))
      return error = Cat("no markers on the road for the passengers of ", level), false;
    if (Drive(S, T) < 0) return error = Cat("no way by road from the start to the destination of ", level), false;
    const std::size_t stops = p_.stops.size(), clear = stopClear_.size();
    std::string firstTry;  // a second try's failure is the one reported
    if (PlaceTrip(trip, S, T, dest->spot.at, firstTry)) continue;
    // A crowded city: a level shows only its own start and destination, so its stops may
    // stand where another level's are.
    p_.stops.resize(stops);
    stopClear_.resize(clear);
    ownMarkersOnly_ = &trip;
    const bool placed = PlaceTrip(trip, S, T, dest->spot.at, error);
    ownMarkersOnly_ = nullptr;
    if (!placed) return error = Cat(error, " of ", level), false;
  }
  return true;
}

bool Planner::PlaceTrip(const PassengerTrip& trip, LanePoint S, LanePoint T, Mm destAt, std::string& error) {
  const long long ahead = 30000;        // from the start to the first stop's origin, at least
  const long long apart = 40000;        // between the stops of one trip, at least
  const long long handOn = 20000;       // but from a drop to the pick-up it hands on to
  const long long trafficCost = 60000;  // a stop on a traffic lane counts as this much detour
  const long long nearBy = 150000;      // how far short of the destination a drop may be
  auto traffic = [&](LanePoint x) { return trafficLane_[std::size_t(x.lane)] ? trafficCost : 0; };
  const long long direct = Drive(S, T);
  // Room behind the first pick-up for the rest of the trip (one or two pick-ups).
  const long long rest = trip.pickups == 1 ? apart : 2 * apart + handOn;

  const LanePoint pick = BestPlace([&](LanePoint x) -> std::optional<Score> {
    const long long there = Drive(S, x), on = Drive(x, T);
    if (there < ahead || on < rest) return std::nullopt;
    return Score{there + on - direct + traffic(x), there, 0};
  });
  if (pick.lane < 0) return error = "no room for a pick-up stop on the way", false;
  const int first = AddStop(trip, true, 0, pick);

  // The drop: the last place short of the destination on a shortest way there from the
  // pick-up; when there is none close enough, the place nearest to it on the ground whose
  // drive from the pick-up is as little longer than the one to the destination as may be.
  const long long toDest = Drive(pick, T);
  const LanePoint drop = BestPlace([&](LanePoint x) -> std::optional<Score> {
    const long long from = Drive(pick, x), to = Drive(x, T);
    if (from < rest) return std::nullopt;
    if (to >= 0 && from + to == toDest && to <= nearBy) return Score{0, to + traffic(x), from};
    const long long longer = std::max(0LL, from - toDest);
    return Score{1, Distance(StopOrigin(x), destAt) + longer + traffic(x), from};
  });
  if (drop.lane < 0) return error = "no room for a drop stop near the destination", false;
  if (trip.pickups == 1) {
    const int last = AddStop(trip, false, 0, drop);
    p_.stops[std::size_t(first)].next = last;
    return true;
  }

  // Two pick-ups: the first drop splits the drive to the last drop about evenly.
  AddStop(trip, false, 1, drop);
  const long long whole = Drive(pick, drop);
  const LanePoint drop1 = BestPlace([&](LanePoint x) -> std::optional<Score> {
    const long long from = Drive(pick, x), to = Drive(x, drop);
    if (from < apart || to < apart + handOn) return std::nullopt;
    return Score{from + to - whole + traffic(x), std::llabs(from - to), from};
  });
  if (drop1.lane < 0) return error = "no room for a first drop stop on the way", false;
  AddStop(trip, false, 0, drop1);
  const long long rest2 = Drive(drop1, drop);
  const LanePoint pick2 = BestPlace([&](LanePoint x) -> std::optional<Score> {
    const long long from = Drive(drop1, x), to = Drive(x, drop);
    if (from < handOn || to < apart) return std::nullopt;
    return Score{from + to - rest2 + traffic(x), from, 0};
  });
  if (pick2.lane < 0) return error = "no room for a second pick-up stop on the way", false;
  AddStop(trip, true, 1, pick2);
  // In driving order: the last drop, placed second, goes to the end.
  std::rotate(p_.stops.begin() + first + 1, p_.stops.begin() + first + 2, p_.stops.end());
  for (int k = first; k < first + 3; ++k) p_.stops[std::size_t(k)].next = k + 1;
  return true;
}

}  // namespace

bool PlanCity(const CityDescription& d, CityPlan& plan, std::string& error) {
  CityPlan p;
  Planner planner(d, p);
  if (!planner.Run(error)) return false;
  plan = std::move(p);
  return true;
}

}  // namespace ks::gen
