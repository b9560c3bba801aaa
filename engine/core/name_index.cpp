#include "engine/core/name_index.h"

#include "engine/core/object.h"

namespace ks {

void NameIndex::Add(Object* o) {
  auto it = byName_.find(std::string_view(o->name_));
  if (it == byName_.end()) it = byName_.emplace(o->name_, std::vector<Object*>{}).first;
  o->nameSlot_ = it->second.size();
  it->second.push_back(o);
}

void NameIndex::Remove(Object* o, std::string_view name) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return;
  std::vector<Object*>& v = it->second;
  const std::size_t at = o->nameSlot_;
  if (at >= v.size() || v[at] != o) return;  // not under this name
  v[at] = v.back();
  v[at]->nameSlot_ = at;
  v.pop_back();
  if (v.empty()) byName_.erase(it);  // names made up as the game goes ("(Clone)") do not pile up
}

const std::vector<Object*>* NameIndex::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

}  // namespace ks
