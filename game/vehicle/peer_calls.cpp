/*
 * Wraps scene lookups so that a missing root, name or child becomes a MissingObject naming what
 * was sought, and callers such as EnableCamera get a reference needing no null check.
 */
#include "game/vehicle/peer_calls.h"

#include "engine/core/by_name.h"
#include "engine/core/log.h"

namespace ks::peer {

Object& NeedBelow(const Object* root, std::string_view name) {
  if (!root) throw MissingObject(Cat("no object to find '", name, "' below"));
  Object* o = NameLink::FindBelow(root, name);
  if (!o) throw MissingObject(Cat(root->Path(), " has no '", name, "' below it"));
  return *o;
}

Object& NeedChild(const Object* o, std::size_t index) {
  if (!o) throw MissingObject(Cat("no object to take child ", index, " of"));
  // Indices count from 0: with two children, index 2 already throws.
  if (index >= o->childCount()) throw MissingObject(Cat(o->Path(), " has no child ", index));
  return *o->GetChild(index);
}

}  // namespace ks::peer
