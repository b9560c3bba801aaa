// Dynamically typed values for reflected fields, operation arguments and scenario checks.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace ks {

class Object;
class Component;
class Asset;
struct Value;

// A record's fields, in declaration order.
struct RecordValue {
  std::vector<std::pair<std::string, Value>> fields;
  const Value* Find(const std::string& name) const;
};

struct ObjectValue {
  Object* object = nullptr;
  bool operator==(const ObjectValue&) const = default;
};
struct ComponentValue {
  Component* component = nullptr;
  bool operator==(const ComponentValue&) const = default;
};
struct AssetValue {
  std::shared_ptr<Asset> asset;
  bool operator==(const AssetValue&) const = default;
};

struct Value {
  using List = std::vector<Value>;
  std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Vec4, Color, Quat,
               ObjectValue, ComponentValue, AssetValue, List, RecordValue>
      v;

  Value() = default;
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Value>>>
  Value(T&& x) : v(std::forward<T>(x)) {}
  Value(const char* s) : v(std::string(s)) {}

  template <class T> bool is() const { return std::holds_alternative<T>(v); }
  template <class T> const T* as() const { return std::get_if<T>(&v); }
  template <class T> T* as() { return std::get_if<T>(&v); }
  bool empty() const { return is<std::monostate>(); }
};

// Readable form of a value: numbers as written, strings unquoted, objects by path.
std::string ToString(const Value& v);

}  // namespace ks
