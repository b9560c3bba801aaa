// Navigation areas: what kind of ground a walkable polygon is (a road, a pavement, a park, a
// forecourt), and the filter a path query gives to say which areas it may cross and what each
// costs. Part of engine/nav; depends on engine/core's reflection (for the area names) only.
//
// Every walkable source carries an area (default Road, so a description that names none
// bakes the mesh it always did); the bake keeps it per polygon, the baked file stores it, and
// a query without a filter crosses every area at the same cost, as before areas existed.
// Detour keeps one polygon flag bit per area, so there are never more than 16.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace ks {

enum class NavArea : std::uint8_t {
  Road,       // roads and junctions: where vehicles drive (the default)
  Pavement,   // pavements and the walkable tops of blocks
  Park,       // lawns
  Forecourt,  // fuel station, workshop and garage yards beside the road
};

template <> struct EnumNames<NavArea> {
  static std::vector<std::string> Get() { return {"Road", "Pavement", "Park", "Forecourt"}; }
};

inline constexpr int kNavAreaCount = 4;
static_assert(kNavAreaCount <= 16, "Detour's 16 polygon flag bits hold one bit per area");

constexpr std::uint32_t NavAreaBit(NavArea a) { return 1u << unsigned(a); }
inline constexpr std::uint32_t kAllNavAreas = (1u << kNavAreaCount) - 1;

inline bool ValidNavArea(int area) { return area >= 0 && area < kNavAreaCount; }
// "Road", "Pavement", ...; "area <n>" for a value no area has.
std::string NavAreaName(int area);
// "Road, Pavement, Park, Forecourt": for messages that list what is allowed.
std::string NavAreaList();
// Reads an area from its name; false for any other text.
bool NavAreaFromName(const std::string& name, NavArea* out);

// Which areas a path may cross, and the cost per metre of each (1: as far as it is long).
// The default crosses every area at cost 1: the mesh as it would be without areas.
// The mask is exact: a path never touches a polygon outside it. Costs steer: Detour measures
// the way through a polygon from the point where its search first reached it, so across one
// large polygon (a whole lawn) a dear area may be crossed further than the cheapest way would.
// Where an area must never be crossed, leave it out of the mask.
struct NavAreaFilter {
  std::uint32_t areaMask = kAllNavAreas;
  std::array<float, kNavAreaCount> costs{1, 1, 1, 1};

  static NavAreaFilter Only(std::uint32_t mask) {
    NavAreaFilter f;
    f.areaMask = mask;
    return f;
  }
  NavAreaFilter& Cost(NavArea area, float cost) {
    costs[std::size_t(area)] = cost;
    return *this;
  }
  bool Allows(NavArea area) const { return (areaMask & NavAreaBit(area)) != 0; }
};

// Empty when the filter can be used; otherwise a message naming the bad mask or cost. A mask
// must allow at least one area and no bit beyond the known ones; a cost must be finite and
// at least 1 (a cheaper area would let the path search's distance estimate overshoot and
// miss the shortest path).
std::string ValidateNavAreaFilter(const NavAreaFilter& filter);

}  // namespace ks
