/*
 * Names navigation areas, finds them by name and checks area filters. The list, the lookup and the
 * error texts all take their names from NavAreaName, so they share one spelling.
 */
#include "engine/nav/nav_area.h"

#include <cmath>

#include "engine/core/log.h"

namespace ks {

namespace {
// Far above any cost a game needs; keeps a long path's summed cost far from overflow.
constexpr float kMaxCost = 10000.0f;
}  // namespace

std::string NavAreaName(int area) {
  static const std::vector<std::string> names = EnumNames<NavArea>::Get();
  if (!ValidNavArea(area)) return Cat("area ", area);
  return names[std::size_t(area)];
}

std::string NavAreaList() {
  std::string list;
  for (int a = 0; a < kNavAreaCount; ++a) list += (a ? ", " : "") + NavAreaName(a);
  return list;
}

bool NavAreaFromName(const std::string& name, NavArea* out) {
  for (int a = 0; a < kNavAreaCount; ++a) {
    // The match is exact, case included, and out is written only on success.
    if (NavAreaName(a) == name) {
      *out = NavArea(a);
      return true;
    }
  }
  return false;
}

std::string ValidateNavAreaFilter(const NavAreaFilter& f) {
  if ((f.areaMask & kAllNavAreas) == 0) return Cat("nav filter: areaMask ", f.areaMask, " allows no area (", NavAreaList(), ")");
  if ((f.areaMask & ~kAllNavAreas) != 0) {
    return Cat("nav filter: areaMask ", f.areaMask, " has bits beyond the ", kNavAreaCount, " areas (", NavAreaList(), ")");
  }
  for (int a = 0; a < kNavAreaCount; ++a) {
    // Costs are checked even for areas the mask leaves out. With the limit at 10000, both 0.5 and
    // 10001 are refused; an empty result means the filter is valid.
    const float c = f.costs[std::size_t(a)];
    if (!std::isfinite(c) || c < 1 || c > kMaxCost) {
      return Cat("nav filter: cost of ", NavAreaName(a), " ", c, " is outside [1, ", kMaxCost, "]");
    }
  }
  return {};
}

}  // namespace ks
