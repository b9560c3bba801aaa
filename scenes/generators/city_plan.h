// The plan of a generated city in whole millimetres: roads and crossings, blocks with their
// buildings or parks, street lamps, the sites beside the outer ring road, traffic and
// pedestrian loops, the markers of the level catalogue and the bus stops of its passenger
// trips. Integer arithmetic and SeededRandom make a plan the same for a seed on every
// compiler and platform; the builder (city_builder.h) turns it into scene objects.
//
// Geometry: x right, z forward, the city centred on the origin. Roads run along x and along
// z between blocks and around them; the roads around the outside form the outer ring. Traffic
// keeps to the right: a car heading +z drives on the +x half of its road.
// Part of scenes/generators; depends on the description and engine/data's SeededRandom.
#pragma once
#include <string>
#include <vector>

#include "scenes/generators/city_description.h"

namespace ks::gen {

struct Mm {
  int x = 0, z = 0;
  bool operator==(const Mm&) const = default;
};

// x0 <= x1, z0 <= z1.
struct Rect {
  int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  int SizeX() const { return x1 - x0; }
  int SizeZ() const { return z1 - z0; }
  Mm Center() const { return {x0 + (x1 - x0) / 2, z0 + (z1 - z0) / 2}; }
  Rect Inset(int by) const { return {x0 + by, z0 + by, x1 - by, z1 - by}; }
  bool Contains(Mm p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
  // Interiors overlap (touching edges do not count).
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

enum class Heading { North, East, South, West };  // +z, +x, -z, -x
int YawDegrees(Heading h);                       // 0, 90, 180, 270
Mm Direction(Heading h);                         // unit steps
Heading RightOf(Heading h);

// A stretch of road between two crossings (or between a crossing and nothing, never: every
// segment ends in crossings).
struct Segment {
  Rect rect;
  bool alongX = true;  // runs along x (its length is rect.SizeX())
  int line = 0;        // which road: 0..blocksZ for roads along x, 0..blocksX for roads along z
  int index = 0;       // which stretch of it, from -x (or -z)
  int Length() const { return alongX ? rect.SizeX() : rect.SizeZ(); }
};

// A place in a lane, facing the way the lane runs.
struct Spot {
  Mm at;
  Heading heading = Heading::North;
};

struct Building {
  Rect footprint;
  int height = 0;  // mm
  int storeys = 1;
  int facade = 0;  // index into the facade palette
};

struct Tree {
  Mm at;
  int trunkHeight = 0;
  int crownRadius = 0;
};

struct Block {
  int i = 0, j = 0;  // column along x, row along z
  Rect rect;         // kerb to kerb, pavement included
  bool park = false;
};

struct Lamp {
  Mm at;
  Heading facing = Heading::North;  // toward the road its arm reaches over
};

enum class SiteKind { FuelStation, Workshop, Garage };

// A site beside the outer ring road. Its frame: origin on the outer kerb at the middle of its
// segment, +z along the outer lane's direction, +x away from the road (the lane's right).
struct Site {
  SiteKind kind = SiteKind::FuelStation;
  int ring = 0;  // place on the outer ring (CityPlan::ring)
  Mm origin;
  Heading heading = Heading::North;
  int length = 0;  // of its segment, mm
};

struct Loop {
  std::vector<Mm> points;  // driven or walked in order, back to the first
};

struct Car {
  int loop = 0;
  int startPoint = 0;  // the point it stands on at first; it heads for the next one
  int speed = 0;       // mm/s
  int colour = 0;      // index into the car palette
};

struct Walker {
  int loop = 0;
  int speed = 0;  // mm/s
};

struct Marker {
  std::string name;
  Spot spot;
  int stage = 0, level = 0;
  bool destination = false;
};

// A bus stop of a passenger trip. Its frame is the stop prefabs' own: origin on the road in
// the middle of the bay, heading along its lane, the kerb on its right kStopToKerb away.
struct BusStop {
  std::string name;  // StopName
  int stage = 0, level = 0;
  bool pick = true;  // a pick-up; otherwise a drop
  int segment = 0;
  int along = 0;  // mm from where its lane enters the segment to the origin
  Spot spot;
  int next = -1;  // a pick-up: its drop; a drop: the further pick-up it hands on to, or -1
};

struct CityPlan {
  CityDescription d;
  int roadWidth = 0, pavement = 0, kerb = 0, blockX = 0, blockZ = 0, margin = 0;
  std::vector<int> roadAlongZ;  // x of each road that runs along z, from -x
  std::vector<int> roadAlongX;  // z of each road that runs along x, from -z
  Rect city;    // roads and blocks
  Rect ground;  // the city and the open ground around it
  std::vector<Segment> segments;
  std::vector<Rect> crossings;
  std::vector<Block> blocks;
  std::vector<Building> buildings;
  std::vector<int> buildingBlock;  // the block of each building
  std::vector<Tree> trees;
  std::vector<Lamp> lamps;
  std::vector<int> ring;  // segment indices around the outer ring, in the outer lane's direction
  std::vector<Site> sites;
  std::vector<Loop> trafficLoops;
  std::vector<Car> cars;
  std::vector<Loop> walkLoops;
  std::vector<Walker> walkers;
  std::vector<Marker> markers;  // by stage and level, each start before its destination
  Spot practice;  // the driving lesson's practice zone, behind the lesson's start
  Spot guide;     // the guide arrow of stage 0 level 2, ahead of its start
  std::vector<BusStop> stops;  // the passenger trips' stops, trip by trip in driving order

  // The lane spot `distance` mm from where the lane enters the segment.
  Spot LaneSpot(const Segment& s, Heading h, int distance) const;
  // The way the outer lane of a ring segment runs.
  Heading OuterHeading(int ringPlace) const;
  // Whether a pavement lies on the right of the lane (the outer ring's outer lanes have open
  // ground there).
  bool HasKerb(const Segment& s, Heading h) const;
  // The ground a stop takes: its bay and trigger on the road, its shelter on the pavement.
  Rect StopArea(const BusStop& stop) const;
};

// Sizes of things the plan and the builder agree on, mm.
inline constexpr int kStoreyHeight = 3200;
inline constexpr int kZoneLength = 14000;  // a parking zone: a 12 m bus with a metre to spare each end
inline constexpr int kZoneWidth = 4500;
inline constexpr int kZoneHeight = 4000;
inline constexpr int kFacadeCount = 8;
inline constexpr int kCarColourCount = 6;
// A bus stop along its lane: the bay reaches kStopBehind back from the origin, the sign
// kStopAhead forward; across, the trigger reaches kStopHalfWidth either side of the origin
// and the shelter ends kStopBeyondKerb beyond the kerb.
inline constexpr int kStopToKerb = 2200;
inline constexpr int kStopHalfWidth = 2200;  // of its trigger, about the origin
inline constexpr int kStopBehind = 7000;
inline constexpr int kStopAhead = 8700;
inline constexpr int kStopBeyondKerb = 3200;

// False with `error` set when the description cannot be laid out (too few places for the
// level markers).
bool PlanCity(const CityDescription& d, CityPlan& plan, std::string& error);

// The level catalogue's markers: "S1L2Start" and "S1L2Final"; stage 0 level 0, the driving
// lesson, ends at "StartParking".
std::string MarkerName(int stage, int level, bool destination);
// The levels that get markers: stage 0 levels 0 to 7; stages 1 to 3 levels 0 to 3 and the
// replay level 7 (a completed driving stage is replayed at the last index of the stage-0
// list); stages 4 to 7 levels 0 to 3.
std::vector<std::pair<int, int>> CatalogueLevels();

// A level with passengers: `pickups` pick-up and drop pairs, the drop of one handing on to
// the next pick-up.
struct PassengerTrip {
  int stage = 0, level = 0;
  int pickups = 1;  // 1 or 2
};
// Stage 0 level 2 and the levels normal play reaches in the driving stages 1 to 3; stage 3
// level 3 picks passengers up twice.
std::vector<PassengerTrip> PassengerTrips();
// "S1L0Pick", "S1L0Drop"; the second pair of a trip "S3L3Pick2", "S3L3Drop2".
std::string StopName(int stage, int level, bool pick, int pair);

}  // namespace ks::gen
