/*
 * Turns the JSON parameters of a city entry into a CityDescription, or refuses them with a
 * message. Unknown keys are rejected first, then each value is read over its default, and last
 * come the limits that depend on values already read. The first failure sets the error and ends
 * the read.
 */
#include "scenes/generators/city_description.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace ks::gen {

namespace {

using json = nlohmann::json;

// An absent key counts as success and leaves the output at its default, unchecked, so a changed
// default must itself fit the limits passed here.
struct Reader {
  const json& p;
  std::string& error;

  bool Fail(const std::string& key, const std::string& what) {
    error = Cat("\"", key, "\" ", what);
    return false;
  }

  bool Number(const std::string& key, float lo, float hi, float& out) {
    auto it = p.find(key);
    if (it == p.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi)
      return Fail(key, Cat("must be a number from ", lo, " to ", hi, ", got ", it->dump()));
    out = float(it->get<double>());
    return true;
  }

  bool Whole(const std::string& key, int lo, int hi, int& out) {
    auto it = p.find(key);
    if (it == p.end()) return true;
    // Compared as long long before narrowing: 4294967299 cast straight to int would typically
    // become 3 and pass.
    if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
      return Fail(key, Cat("must be a whole number from ", lo, " to ", hi, ", got ", it->dump()));
    out = int(it->get<long long>());
    return true;
  }

  // [a, b], each within lo..hi; `ordered` also wants a <= b.
  template <class T> bool Pair(const std::string& key, T lo, T hi, bool ordered, T& a, T& b) {
    auto it = p.find(key);
    if (it == p.end()) return true;
    const bool whole = std::is_integral_v<T>;
    auto good = [&](const json& v) {
      if (whole ? !v.is_number_integer() : !v.is_number()) return false;
      const double d = v.get<double>();
      return std::isfinite(d) && d >= double(lo) && d <= double(hi);
    };
    // The order matters: the elements are looked at only once the value is known to be a list of
    // two.
    if (!it->is_array() || it->size() != 2 || !good((*it)[0]) || !good((*it)[1]))
      return Fail(key, Cat("must be a list of two ", whole ? "whole numbers" : "numbers", " from ", lo, " to ", hi, ", got ", it->dump()));
    const T x = T((*it)[0].get<double>()), y = T((*it)[1].get<double>());
    if (ordered && x > y) return Fail(key, Cat("must list the lower value first, got ", it->dump()));
    a = x;
    b = y;
    return true;
  }
};

}  // namespace

bool ReadCityDescription(const json& p, CityDescription& d, std::string& error) {
  // The comma operator sets the message, then returns false. The key() calls below need an object.
  if (!p.is_object()) return error = "the city description must be a JSON object", false;
  static const char* const kKeys[] = {"seed", "blocks", "blockSize", "roadWidth", "pavementWidth", "kerbHeight",
                                      "buildingHeight", "parks", "margin", "streetLightSpacing", "fuelStations",
                                      "workshops", "garages", "traffic", "pedestrians"};
  // The entry's own "name" and "generate" are not in the list either, so the parameters must come
  // without them.
  for (auto it = p.begin(); it != p.end(); ++it) {
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) == std::end(kKeys))
      return error = Cat("unknown key \"", it.key(), "\" (a city has ", "blocks, blockSize, roadWidth, pavementWidth, kerbHeight, "
                         "buildingHeight, parks, margin, streetLightSpacing, fuelStations, workshops, garages, traffic, pedestrians)"),
             false;
  }
  CityDescription out;
  if (auto it = p.find("seed"); it != p.end()) {
    if (!it->is_number_integer()) return error = "\"seed\" must be a whole number", false;
    // A negative seed wraps, -1 becoming 18446744073709551615; the unsigned branch keeps seeds
    // above the int64_t range intact.
    out.seed = it->is_number_unsigned() ? it->get<uint64_t>() : uint64_t(it->get<int64_t>());
  }
  Reader r{p, error};
  if (!r.Pair<int>("blocks", 3, 12, false, out.blocksX, out.blocksZ)) return false;
  if (!r.Pair<float>("blockSize", 48, 200, false, out.blockSizeX, out.blockSizeZ)) return false;
  if (!r.Number("roadWidth", 14, 40, out.roadWidth)) return false;
  if (!r.Number("kerbHeight", 0.05f, 0.3f, out.kerbHeight)) return false;
  if (!r.Pair<float>("buildingHeight", 4, 200, true, out.buildingHeightMin, out.buildingHeightMax)) return false;
  if (!r.Number("margin", 30, 200, out.margin)) return false;
  if (!r.Number("streetLightSpacing", 15, 120, out.streetLightSpacing)) return false;
  if (!r.Whole("fuelStations", 1, 8, out.fuelStations)) return false;
  if (!r.Whole("workshops", 1, 8, out.workshops)) return false;
  if (!r.Whole("garages", 0, 4, out.garages)) return false;
  if (!r.Whole("traffic", 0, 64, out.traffic)) return false;
  if (!r.Whole("pedestrians", 0, 64, out.pedestrians)) return false;

  // Limits that depend on other values.
  const float smaller = std::min(out.blockSizeX, out.blockSizeZ);
  // Needs blockSize read first: 60 x 56 allows up to 14 m. The smallest block, 48 m, still allows
  // 12, so the default of 4 fits.
  if (!r.Number("pavementWidth", 1.5f, smaller / 4, out.pavementWidth)) return false;
  const int blocks = out.blocksX * out.blocksZ;
  // Whole division: 6 x 5 blocks allow 10 parks, 3 x 3 allow 3, which is also the default.
  if (!r.Whole("parks", 0, blocks / 3, out.parks)) return false;
  // Sites sit one to a segment of the outer ring road; the driving lesson needs a segment
  // with no site beside it or just ahead of it.
  const int ring = 2 * (out.blocksX + out.blocksZ);
  // Planner::Sites needs two successive ring segments without a site, or its list of lesson places
  // is empty. A 3 x 3 city has 12 segments: 6 sites could take every other one, 5 cannot.
  if (out.fuelStations + out.workshops + out.garages > ring / 2 - 1)
    return error = Cat("\"fuelStations\", \"workshops\" and \"garages\" together must be at most ", ring / 2 - 1,
                       " (one site per outer road segment of a ", out.blocksX, " x ", out.blocksZ, " city)"),
           false;
  // Planner::Traffic starts a loop's second car half way round its 12 points; a third would start
  // at point 0 again, on top of the first.
  if (out.traffic > 2 * blocks) return error = Cat("\"traffic\" must be at most ", 2 * blocks, " (two cars per block)"), false;
  // Written only here, so a failed read leaves the caller's description untouched.
  d = out;
  return true;
}

}  // namespace ks::gen
