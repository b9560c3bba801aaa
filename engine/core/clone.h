// Deep copies of object trees: objects, components and their declared fields, with
// references that point inside the copied tree remapped to the copies (references outside
// it are kept). The copies are detached: no world, no callbacks. Instantiate, scene loads
// and the data readers (a prefab's copy inside a template) all copy through this.
#pragma once
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ks {

class Object;
class Component;
struct Value;

class TreeCloner {
public:
  // Copies one tree; several trees may be copied before CopyFields, so references between
  // them are remapped too.
  std::unique_ptr<Object> Copy(const Object& src);
  // Copies every component's fields, remapped. Call once, after the last Copy.
  void CopyFields() const;

private:
  void Remap(Value& v) const;
  std::unordered_map<const Object*, Object*> objects_;
  std::unordered_map<const Component*, Component*> components_;
  std::vector<std::pair<const Component*, Component*>> pairs_;
};

// Copy and fields in one go.
std::unique_ptr<Object> CloneDetached(const Object& original);

}  // namespace ks
