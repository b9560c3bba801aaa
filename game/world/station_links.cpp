/*
 * Looks up the player's bus controller and the notices afresh at each call, keeping no pointers
 * between calls. Misses are reported through the caller's own NameLink, so each component logs its
 * own.
 */
#include "game/world/station_links.h"

#include "engine/core/log.h"

namespace ks::stations {

namespace {

// Finds active objects only, so a hidden layer counts as missing and its notices cannot be
// reached.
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

// The label built from the index, "notice 3" for example, gives the link something readable for a
// child that has no name here.
Object* Notice(NameLink& link, const Engine& engine, std::size_t index) {
  Object* layer = Layer(link, engine);
  return layer ? link.Child(layer, index, Cat("notice ", index)) : nullptr;
}

Object* Notice(NameLink& link, const Engine& engine, std::string_view name) {
  Object* layer = Layer(link, engine);
  return layer ? link.Child(layer, name) : nullptr;
}

}  // namespace ks::stations
