/*
 * Turns object trees into scene-format JSON text. The writers for a single object, a scene and a
 * prefab differ in the roots they choose; all go through ObjectToJson, which binds those roots
 * into a path function and walks the tree depth first. The JSON type keeps insertion order, so the
 * order of the assignments here is the order of the keys in the text.
 */
#include "engine/data/scene_writer.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/data/json_value.h"
#include "engine/data/object_path.h"

namespace ks {

using json = nlohmann::ordered_json;

namespace {

json Vec3Json(const Vec3& v) { return json::array({ShortestDecimal(v.x), ShortestDecimal(v.y), ShortestDecimal(v.z)}); }

json ComponentToJson(const Component& c, const std::function<std::string(const Object&)>& pathOf) {
  const ClassInfo& cls = c.GetClass();
  json out = json::object();
  out["type"] = cls.name;
  if (!c.enabled()) out["enabled"] = false;
  // Fields at their class default are left out, so a written file shows what was chosen.
  std::unique_ptr<Component> defaults = cls.create ? cls.create() : nullptr;
  for (const FieldInfo* f : cls.AllFields()) {
    json v = ValueToJson(f->get(static_cast<const void*>(&c)), f->type, pathOf);
    // Values are compared in their JSON form, so a field is dropped when it would be written just
    // as the default is. A class without a create function has nothing to compare with, and all
    // its fields are written.
    if (defaults && v == ValueToJson(f->get(static_cast<const void*>(defaults.get())), f->type, pathOf)) continue;
    out[f->name] = std::move(v);
  }
  return out;
}

json EntryToJson(const Object& o, const std::function<std::string(const Object&)>& pathOf) {
  json e = json::object();
  e["name"] = o.name();
  if (o.tag() != "Untagged") e["tag"] = o.tag();
  if (!o.activeSelf()) e["active"] = false;
  if (o.localPosition() != Vec3(0)) e["position"] = Vec3Json(o.localPosition());
  if (o.localRotation() != Quat(1, 0, 0, 0)) e["rotation"] = EulerJson(o.localEulerAngles());
  if (o.localScale() != Vec3(1)) e["scale"] = Vec3Json(o.localScale());
  if (o.componentCount()) {
    json comps = json::array();
    for (std::size_t i = 0; i < o.componentCount(); ++i) comps.push_back(ComponentToJson(*o.componentAt(i), pathOf));
    e["components"] = std::move(comps);
  }
  if (o.childCount()) {
    json kids = json::array();
    for (std::size_t i = 0; i < o.childCount(); ++i) kids.push_back(EntryToJson(*o.GetChild(i), pathOf));
    e["children"] = std::move(kids);
  }
  return e;
}

// Climbs to the topmost ancestor. In a world, all the world's roots are returned, so paths can be
// told apart across its trees; a detached tree has only its own top.
std::vector<Object*> RootsOf(const Object& obj) {
  const Object* r = &obj;
  while (r->parent()) r = r->parent();
  if (r->inWorld()) return r->engine()->roots();
  return {const_cast<Object*>(r)};
}

}  // namespace

nlohmann::ordered_json ObjectToJson(const Object& obj, const std::vector<Object*>& roots) {
  auto pathOf = [&roots](const Object& target) { return UnambiguousPath(target, roots); };
  return EntryToJson(obj, pathOf);
}

std::string WriteObjectJson(const Object& obj) {
  // The replace handler writes U+FFFD for invalid UTF-8 in a name or a field; the library's
  // default handler would throw.
  return ObjectToJson(obj, RootsOf(obj)).dump(2, ' ', false, json::error_handler_t::replace);
}

std::string WriteSceneJson(std::string_view sceneName, const std::vector<Object*>& roots) {
  json doc = json::object();
  doc["scene"] = std::string(sceneName);
  json objs = json::array();
  for (const Object* r : roots) objs.push_back(ObjectToJson(*r, roots));
  doc["objects"] = std::move(objs);
  return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string WritePrefabJson(const Object& root) {
  json doc = json::object();
  doc["prefab"] = ObjectToJson(root, {const_cast<Object*>(&root)});
  return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace ks
