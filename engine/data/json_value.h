// JSON <-> reflected values, checked against a field's declared TypeDesc.
//
//   int, float, bool, string   JSON numbers, true/false, strings (an int takes a whole number)
//   vector2/3/4                [x, y] / [x, y, z] / [x, y, z, w]
//   colour                     [r, g, b], [r, g, b, a], "#rrggbb" or "#rrggbbaa"
//   quaternion                 Euler degrees [x, y, z]
//   enum                       a declared name ("Float") or its number
//   object                     {"ref": "/A/B/#2"} or null
//   component                  {"ref": "/A", "component": "Class"} ("component" defaults to the
//                              field's declared class) or null
//   asset                      {"asset": "name"}, "name" or null
//   record                     an object of the record's declared fields (others keep defaults)
//   list                       an array of the element type
//
// Depends on engine/core and nlohmann-json; never touches a world.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"
#include "engine/core/value.h"

namespace ks {

class AssetStore;
class Object;

struct JsonReadContext {
  // Turns a reference path into an object of the tree being read; null with `error` set.
  std::function<Object*(std::string_view path, std::string& error)> resolve;
  AssetStore* assets = nullptr;  // null: asset fields must be null
};

// `error` is prefixed with the place inside the value ("levels[1].StartPosition: ...").
bool JsonToValue(const nlohmann::json& j, const TypeDesc& type, const JsonReadContext& ctx, Value& out, std::string& error);

// References are written with `pathOf`. Keys keep the declaration order.
nlohmann::ordered_json ValueToJson(const Value& v, const TypeDesc& type, const std::function<std::string(const Object&)>& pathOf);

// Euler angles in degrees as written to files: [x, y, z], rounded to 1e-4 degrees.
nlohmann::ordered_json EulerJson(const Vec3& degrees);

// A float as the shortest decimal that reads back as the same float (0.1f writes 0.1).
double ShortestDecimal(float f);

}  // namespace ks
