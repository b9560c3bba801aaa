#include "game/world/station_links.h"

#include "engine/core/log.h"

namespace ks::stations {

namespace {

std::optional<Value> Static(NameLink& link, std::string_view cls, std::string_view name) {
  const ClassInfo* ci = ClassRegistry::Find(std::string(cls));
  const StaticInfo* s = ci ? ci->FindStatic(std::string(name)) : nullptr;
  if (!s) {
    link.Miss(Cat("static:", cls, ".", name), Cat("no static ", cls, ".", name));
    return std::nullopt;
  }
  return s->get();
}

Object* Layer(NameLink& link, const Engine& engine) {
  Object* layer = engine.Find("PopUpNotification");
  if (!layer) link.Miss("popup", "no active object named PopUpNotification");
  return layer;
}

}  // namespace

Component* PlayerBus(NameLink& link, const Engine& engine) {
  Object* bus = engine.FindWithTag("Player");
  if (!bus) {
    link.Miss("player", "no active object tagged Player");
    return nullptr;
  }
  return link.Find(bus, "Bus_Control");
}

std::optional<bool> StaticBool(NameLink& link, std::string_view cls, std::string_view name) {
  std::optional<Value> v = Static(link, cls, name);
  if (!v) return std::nullopt;
  if (const bool* b = v->as<bool>()) return *b;
  link.Miss(Cat("staticbool:", cls, ".", name), Cat(cls, ".", name, " is not a bool"));
  return std::nullopt;
}

std::optional<std::string> StaticString(NameLink& link, std::string_view cls, std::string_view name) {
  std::optional<Value> v = Static(link, cls, name);
  if (!v) return std::nullopt;
  if (const std::string* s = v->as<std::string>()) return *s;
  link.Miss(Cat("staticstring:", cls, ".", name), Cat(cls, ".", name, " is not a string"));
  return std::nullopt;
}

Object* Notice(NameLink& link, const Engine& engine, std::size_t index) {
  Object* layer = Layer(link, engine);
  return layer ? link.Child(layer, index, Cat("notice ", index)) : nullptr;
}

Object* Notice(NameLink& link, const Engine& engine, std::string_view name) {
  Object* layer = Layer(link, engine);
  return layer ? link.Child(layer, name) : nullptr;
}

}  // namespace ks::stations
