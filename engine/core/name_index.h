// The world's objects by name, active or not, so that a find by name looks only at the
// objects that carry the name instead of walking the whole world (game code finds by name
// every frame, often a name that no active object has). The engine adds an object when it
// enters the world, moves it on a rename and takes it out when it is destroyed.
// Depends on object.h; it never decides what a find sees (the engine does).
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ks {

class Object;

class NameIndex {
public:
  void Add(Object* o);
  // `name` is the name `o` was added under.
  void Remove(Object* o, std::string_view name);
  // The objects of that name in no particular order; null when there is none.
  const std::vector<Object*>* Find(std::string_view name) const;
  std::size_t names() const { return byName_.size(); }

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Each object keeps its place in its name's vector (Object::nameSlot_), so taking it out is
  // a swap with the last one, whatever the number of objects of that name.
  std::unordered_map<std::string, std::vector<Object*>, Hash, std::equal_to<>> byName_;
};

}  // namespace ks
