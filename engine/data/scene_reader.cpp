/*
 * Reads scene and prefab files into detached object trees. The text is parsed to JSON, a builder
 * then creates the objects and components and queues the component field values, and a second pass
 * converts and sets those values, since a reference may name an object that comes later in the
 * file. A prefab used by an entry is fetched from the asset store, cloned and then changed by the
 * entry's own keys. The queue points into the parsed document, so the document must stay alive and
 * unchanged until the second pass is over. The first error ends the read with null and a message.
 */
#include "engine/data/scene_reader.h"

#include "engine/core/file.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/clone.h"
#include "engine/data/generator.h"
#include "engine/data/json_value.h"
#include "engine/data/object_path.h"

namespace ks {

using nlohmann::json;

namespace {

// Arrays and objects count alike and the outermost has depth 0, so 512 nested levels pass and the
// next is refused. Each level of "children" uses two, the array and the entry.
constexpr int kMaxJsonDepth = 512;

// ---- parsing ------------------------------------------------------------------------------

struct ParseAbort {
  // Thrown because returning false from a parser callback only discards the element and lets
  // parsing go on. The type is unrelated to the library's exceptions, so it gets its own handler
  // below.
  std::string message;
};

// Parses with comments allowed. A repeated key would silently drop one of the values, and
// runaway nesting would exhaust the stack later on: both are refused here.
bool ParseJson(std::string_view text, const std::string& file, json& out, std::string& error) {
  struct Frame {
    bool isObject;
    std::set<std::string> keys;
    std::string lastKey;
  };
  // The containers open at this moment, innermost last. Arrays get a frame too, so that each end
  // event pops the frame its start event pushed.
  std::vector<Frame> frames;
  auto where = [&] {
    std::string w;
    for (const Frame& f : frames)
      if (f.isObject && !f.lastKey.empty()) w += (w.empty() ? "" : " > ") + ("\"" + f.lastKey + "\"");
    return w.empty() ? std::string("at the top level") : "inside " + w;
  };
  json::parser_callback_t cb = [&](int depth, json::parse_event_t ev, json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (depth >= kMaxJsonDepth) throw ParseAbort{"nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        frames.push_back({ev == json::parse_event_t::object_start, {}, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames.empty()) frames.pop_back();
        break;
      case json::parse_event_t::key:
        if (!frames.empty() && parsed.is_string()) {
          std::string k = parsed.get<std::string>();
          if (!frames.back().keys.insert(k).second) {
            // The last key of this object is a finished sibling, not a parent, so where() must not
            // list it. A second "name" in an entry of "objects" gives: duplicate key "name" inside
            // "objects".
            frames.back().lastKey.clear();
            throw ParseAbort{"duplicate key \"" + k + "\" " + where()};
          }
          frames.back().lastKey = k;
        }
        break;
      case json::parse_event_t::value: break;
    }
    return true;
  };
  try {
    out = json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    return true;
  } catch (const ParseAbort& a) {
    error = file + ": " + a.message;
  } catch (const json::parse_error& e) {
    std::size_t upTo = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < upTo; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    // nlohmann's text repeats the position; keep what follows it.
    std::size_t at = what.find("parse error");
    std::size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
    std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    error = file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": JSON syntax error: " + detail;
  } catch (const json::exception& e) {
    // Number overflow and the like: nlohmann gives no position for these.
    std::string what = e.what();
    // Cuts off the library's bracketed exception id. This handler has to follow the one for
    // parse_error, which derives from json::exception.
    std::size_t close = what.find("] ");
    error = file + ": JSON error: " + (close == std::string::npos ? what : what.substr(close + 2));
  }
  return false;
}


// Levels below `o` (0 for a leaf).
int SubtreeHeight(const Object& o) {
  int h = 0;
  for (std::size_t i = 0; i < o.childCount(); ++i) h = std::max(h, 1 + SubtreeHeight(*o.GetChild(i)));
  return h;
}

std::size_t SubtreeSize(const Object& o) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < o.childCount(); ++i) n += SubtreeSize(*o.GetChild(i));
  return n;
}

// Checks the names below `o`, not that of `o` itself, and stops at the first bad one. `path` must
// be the path of `o`; `bad` is worded to follow "generator '...' made".
bool CheckNames(const Object& o, const std::string& path, std::string& bad) {
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    const Object& c = *o.GetChild(i);
    std::string err;
    if (!IsValidObjectName(c.name(), err)) {
      bad = "an object under " + path + " whose " + err;
      return false;
    }
    if (!CheckNames(c, path + "/" + c.name(), bad)) return false;
  }
  return true;
}

// Prefabs being read on this thread, outermost first: a prefab met again is a cycle.
thread_local std::vector<std::string> t_prefabsInProgress;

// Ties the stack entry to a scope, so that early error returns remove it too. Guards must end in
// reverse order of creation, as locals do, because the destructor pops whatever is last.
struct PrefabInProgress {
  explicit PrefabInProgress(const std::string& name) { t_prefabsInProgress.push_back(name); }
  ~PrefabInProgress() { t_prefabsInProgress.pop_back(); }
};

// ---- the two passes -----------------------------------------------------------------------

const char* const kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale",
                                   "components", "children", "prefab", "generate", "seed"};

bool IsObjectKey(const std::string& k) {
  return std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys), [&](const char* o) { return k == o; }) != std::end(kObjectKeys);
}

std::string FieldList(const ClassInfo& cls) {
  std::string s;
  for (const FieldInfo* f : cls.AllFields()) s += (s.empty() ? "" : ", ") + f->name;
  return s.empty() ? "no fields" : s;
}

// One builder serves one file: Build for each root, then Resolve once. The queue and the object
// count run on across the roots. Once Build has returned null, Resolve must not be called, since
// the queue may point at components that went away with the dropped tree.
class TreeBuilder {
public:
  TreeBuilder(std::string file, AssetStore& assets) : file_(std::move(file)), assets_(assets) {}

  // Pass one: objects, components and generated content, detached. Null on error.
  std::unique_ptr<Object> Build(const json& entry, const std::string& parentPath, std::size_t index, int depth);
  // Pass two: every field value, now that every object a reference may name exists.
  bool Resolve(const std::vector<Object*>& roots);

  const std::string& error() const { return error_; }
  // Returns nullptr so that a function with a pointer result can return the call directly; those
  // returning bool add ", false". Empty parts are left out of the message.
  std::nullptr_t Fail(const std::string& objectPath, const std::string& field, const std::string& message) {
    error_ = file_ + ": " + (objectPath.empty() ? "" : objectPath + ": ") + (field.empty() ? "" : field + ": ") + message;
    return nullptr;
  }

private:
  struct Pending {
    Component* component;
    const FieldInfo* field;
    const json* value;
    std::string objectPath;
    std::string label;  // "Class.field"
  };

  bool ReadComponents(const json& list, Object& obj, bool fromPrefab, const std::string& path);
  bool ReadTransform(const json& entry, Object& obj, const std::string& path);
  // The total covers the whole file, with the objects that prefabs and generators bring in;
  // reaching the limit exactly still passes.
  bool Count(std::size_t added, const std::string& path) {
    objects_ += added;
    if (objects_ <= kMaxObjectsPerFile) return true;
    Fail(path, "", "more than " + std::to_string(kMaxObjectsPerFile) + " objects in one file");
    return false;
  }

  std::string file_;
  AssetStore& assets_;
  std::vector<Pending> pending_;
  std::size_t objects_ = 0;
  std::string error_;
};

bool TreeBuilder::ReadTransform(const json& entry, Object& obj, const std::string& path) {
  static const TypeDesc vec3 = MakeDesc(Kind::Vec3, "vector3");
  // An empty context is enough, as a vector holds no reference or asset. For the same reason the
  // transform can be set in pass one.
  const JsonReadContext none;
  for (const char* key : {"position", "rotation", "scale"}) {
    auto it = entry.find(key);
    if (it == entry.end()) continue;
    Value v;
    std::string err;
    if (!JsonToValue(*it, vec3, none, v, err)) return Fail(path, key, err), false;
    Vec3 x = *v.as<Vec3>();
    // The three keys differ in their first letter. A key that is absent leaves its part of the
    // transform alone, so a prefab copy keeps what it had.
    if (key[0] == 'p')
      obj.SetLocalPosition(x);
    else if (key[0] == 'r')
      obj.SetLocalEulerAngles(x);
    else
      obj.SetLocalScale(x);
  }
  return true;
}

bool TreeBuilder::ReadComponents(const json& list, Object& obj, bool fromPrefab, const std::string& path) {
  if (!list.is_array()) return Fail(path, "components", "expected an array of components"), false;
  // Entries of a prefab copy override the copy's components of the same class, in order;
  // further entries add components.
  std::vector<Component*> claimed;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    const std::string slot = "components[" + std::to_string(i) + "]";
    if (!e.is_object()) return Fail(path, slot, "expected an object with a \"type\""), false;
    auto type = e.find("type");
    if (type == e.end() || !type->is_string()) return Fail(path, slot, "\"type\" (a component class name) is missing"), false;
    const std::string& className = type->get_ref<const std::string&>();
    const ClassInfo* cls = ClassRegistry::Find(className);
    if (!cls) return Fail(path, slot, "unknown component class '" + className + "'"), false;
    if (!cls->create) return Fail(path, slot, className + " is abstract and cannot be added"), false;

    Component* c = nullptr;
    if (fromPrefab)
      for (std::size_t k = 0; k < obj.componentCount() && !c; ++k) {
        Component* have = obj.componentAt(k);
        // The class must match exactly; a derived class does not count. If the copy has two
        // components of one class and the list has three entries for it, the first two override
        // them in order and the third adds a new one.
        if (&have->GetClass() == cls && std::find(claimed.begin(), claimed.end(), have) == claimed.end()) c = have;
      }
    if (!c) c = obj.AddComponent(*cls);
    if (!c) return Fail(path, slot, className + " cannot be created"), false;
    // Added components are claimed as well. Otherwise the next entry of the same class on a prefab
    // copy would match the one just added and override it.
    claimed.push_back(c);

    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& key = it.key();
      // "type" and "enabled" are handled here, so a class field with either name cannot be set
      // from a file. "enabled" takes effect at once, ahead of the queued fields.
      if (key == "type") continue;
      if (key == "enabled") {
        if (!it->is_boolean()) return Fail(path, className + ".enabled", "expected true or false"), false;
        c->SetEnabled(it->get<bool>());
        continue;
      }
      const FieldInfo* f = cls->FindField(key);
      if (!f) return Fail(path, className + "." + key, "unknown field (" + className + " has " + FieldList(*cls) + ")"), false;
      // The json type keeps object keys sorted, so the fields of an entry are queued, and later
      // set, in key order and not in the order of the file.
      pending_.push_back({c, f, &*it, path, className + "." + key});
    }
  }
  return true;
}

// The steps build on each other: a prefab copy or a new object first, then name, tag, active flag,
// transform, components and listed children, and the generator last, so that it works on the
// filled object. `path` serves the error messages and starts as an index until a name is known.
std::unique_ptr<Object> TreeBuilder::Build(const json& entry, const std::string& parentPath, std::size_t index, int depth) {
  std::string path = parentPath + "/#" + std::to_string(index);
  if (!entry.is_object()) return Fail(path, "", "an object entry must be a JSON object");
  auto nameIt = entry.find("name");
  if (nameIt != entry.end() && nameIt->is_string()) path = parentPath + "/" + nameIt->get<std::string>();
  if (depth >= kMaxObjectDepth) return Fail(path, "", "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");

  auto genIt = entry.find("generate");
  const bool generated = genIt != entry.end();
  json params = json::object();
  if (generated) {
    if (!genIt->is_string()) return Fail(path, "generate", "expected a generator name");
    // In a "generate" entry an unknown key is no error but a parameter, which the generator has to
    // judge. "seed" is passed along with them and becomes 0 when absent, so generators can count
    // on finding a whole number there.
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!IsObjectKey(it.key()) || it.key() == "seed") params[it.key()] = *it;
    if (params.contains("seed") && !params["seed"].is_number_integer())
      return Fail(path, "seed", "expected a whole number");
    if (!params.contains("seed")) params["seed"] = 0;
  } else {
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!IsObjectKey(it.key()))
        return Fail(path, it.key(), "unknown key (an object has name, tag, active, position, rotation, scale, components, children, prefab, or generate with its parameters)");
    if (entry.contains("seed")) return Fail(path, "seed", "a seed belongs to a \"generate\" entry");
  }

  // Start from a prefab's copy, or from nothing.
  std::unique_ptr<Object> obj;
  auto prefabIt = entry.find("prefab");
  const bool fromPrefab = prefabIt != entry.end();
  if (fromPrefab) {
    if (!prefabIt->is_string() || prefabIt->get_ref<const std::string&>().empty())
      return Fail(path, "prefab", "expected a prefab name");
    const std::string& prefabName = prefabIt->get_ref<const std::string&>();
    std::string err;
    std::shared_ptr<Prefab> prefab = std::static_pointer_cast<Prefab>(assets_.Get(Prefab::kAssetType, prefabName, &err));
    if (!prefab) return Fail(path, "prefab", "prefab '" + prefabName + "' cannot be loaded: " + err);
    // The limit holds for the finished tree, so that whatever is read can be written out
    // and read again.
    if (depth + SubtreeHeight(prefab->root()) >= kMaxObjectDepth)
      return Fail(path, "prefab", "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels with prefab '" + prefabName + "'");
    obj = CloneDetached(prefab->root());
    if (!Count(SubtreeSize(*obj), path)) return nullptr;
  } else {
    obj = std::make_unique<Object>(generated ? genIt->get<std::string>() : std::string());
    if (!Count(1, path)) return nullptr;
  }

  if (nameIt != entry.end()) {
    std::string err;
    if (!nameIt->is_string()) return Fail(path, "name", "expected a string");
    if (!IsValidObjectName(nameIt->get_ref<const std::string&>(), err)) return Fail(path, "name", err);
    obj->SetName(nameIt->get<std::string>());
  } else if (!fromPrefab && !generated) {
    // Only a plain entry must give a name: a prefab copy brings its own, and a generated object
    // starts with the generator's.
    return Fail(path, "name", "is missing");
  }
  // Set again from the object, since the name may have come from the prefab or generator; the
  // children's paths build on it.
  path = parentPath + "/" + obj->name();

  if (auto it = entry.find("tag"); it != entry.end()) {
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) return Fail(path, "tag", "expected a non-empty string");
    obj->SetTag(it->get<std::string>());
  }
  if (auto it = entry.find("active"); it != entry.end()) {
    if (!it->is_boolean()) return Fail(path, "active", "expected true or false");
    obj->SetActive(it->get<bool>());
  }
  if (!ReadTransform(entry, *obj, path)) return nullptr;
  if (auto it = entry.find("components"); it != entry.end())
    if (!ReadComponents(*it, *obj, fromPrefab, path)) return nullptr;

  if (auto it = entry.find("children"); it != entry.end()) {
    if (!it->is_array()) return Fail(path, "children", "expected an array of objects");
    for (const json& child : *it) {
      // childCount() is the index the child will have once added. In a prefab copy with 3
      // children, the first listed child is "#3".
      std::unique_ptr<Object> c = Build(child, path, obj->childCount(), depth + 1);
      if (!c) return nullptr;
      obj->AddChild(std::move(c));
    }
  }

  if (generated) {
    const std::string& genName = genIt->get_ref<const std::string&>();
    const Generator* gen = FindGenerator(genName);
    if (!gen) return Fail(path, "generate", "unknown generator '" + genName + "'");
    // Measured after the listed children are in, because their own Build calls have counted them.
    // With 4 objects before and 10 after, 6 are added to the total.
    const std::size_t before = SubtreeSize(*obj);
    std::string err;
    bool ok = false;
    try {
      // Field values from the file are still queued, so the generator sees component fields
      // without them. The queue holds pointers to the components, so a generator must leave those
      // already on the tree in place.
      ok = (*gen)(params, *obj, err);
    } catch (const std::exception& e) {
      err = e.what();
    }
    if (!ok) return Fail(path, "generate", "generator '" + genName + "' failed: " + (err.empty() ? "no reason given" : err));
    const std::size_t after = SubtreeSize(*obj);
    if (!Count(after > before ? after - before : 0, path)) return nullptr;
    // Generated levels did not pass the depth check at the top of Build, so the finished tree is
    // measured here.
    if (depth + SubtreeHeight(*obj) >= kMaxObjectDepth)
      return Fail(path, "generate", "generator '" + genName + "' nested objects deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // Generated names become parts of reference paths: hold them to the file's rules.
    std::string bad;
    if (!CheckNames(*obj, path, bad)) return Fail(path, "generate", "generator '" + genName + "' made " + bad);
  }
  return obj;
}

// `roots` must hold all roots of the file, as reference paths start there. A prefab passes its
// single root, so its references stay inside its own tree.
bool TreeBuilder::Resolve(const std::vector<Object*>& roots) {
  JsonReadContext ctx;
  ctx.resolve = [&roots](std::string_view p, std::string& err) { return ResolveObjectPath(p, roots, err); };
  ctx.assets = &assets_;
  for (const Pending& p : pending_) {
    Value v;
    std::string err;
    if (!JsonToValue(*p.value, p.field->type, ctx, v, err)) return Fail(p.objectPath, p.label, err), false;
    // A value of the right type can still be refused by the field's setter, which is a separate
    // error from a failed conversion.
    if (!p.field->set(static_cast<void*>(p.component), v, err)) return Fail(p.objectPath, p.label, err), false;
  }
  return true;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a string shorter than the
  // suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::unique_ptr<SceneTemplate> ReadSceneText(std::string_view text, std::string_view fileNameForErrors, AssetStore& assets,
                                             std::string& error) {
  const std::string file(fileNameForErrors);
  json doc;
  if (!ParseJson(text, file, doc, error)) return nullptr;
  TreeBuilder b(file, assets);
  if (!doc.is_object()) return error = file + ": a scene file must hold a JSON object", nullptr;
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scene" && it.key() != "objects")
      return error = file + ": " + it.key() + ": unknown key (a scene has \"scene\" and \"objects\")", nullptr;
  auto nameIt = doc.find("scene");
  if (nameIt == doc.end() || !nameIt->is_string() || nameIt->get_ref<const std::string&>().empty())
    return error = file + ": scene: expected the scene's name", nullptr;

  auto t = std::make_unique<SceneTemplate>();
  t->name = nameIt->get<std::string>();
  // "objects" may be missing, which gives a scene without roots.
  if (auto objs = doc.find("objects"); objs != doc.end()) {
    if (!objs->is_array()) return error = file + ": objects: expected an array of objects", nullptr;
    for (const json& entry : *objs) {
      std::unique_ptr<Object> root = b.Build(entry, "", t->roots.size(), 0);
      if (!root) return error = b.error(), nullptr;
      t->roots.push_back(std::move(root));
    }
  }
  // Collected only after the last root is built, since a field in the first root may refer to the
  // last.
  std::vector<Object*> roots;
  for (auto& r : t->roots) roots.push_back(r.get());
  if (!b.Resolve(roots)) return error = b.error(), nullptr;
  return t;
}

std::unique_ptr<SceneTemplate> ReadSceneFile(const std::filesystem::path& file, AssetStore& assets, std::string& error) {
  std::string text;
  if (!ReadTextFile(file, text, error)) return nullptr;
  const std::string shown = file.generic_string();
  std::unique_ptr<SceneTemplate> t = ReadSceneText(text, shown, assets, error);
  if (!t) return nullptr;
  const std::string fname = file.filename().string();
  constexpr std::string_view kSuffix = ".scene.json";
  // The name is checked only for files with this suffix: "harbor.scene.json" must hold the scene
  // "harbor", while a file named otherwise may hold any scene name.
  if (EndsWith(fname, kSuffix)) {
    std::string expected = fname.substr(0, fname.size() - kSuffix.size());
    if (t->name != expected) {
      error = shown + ": scene: \"" + t->name + "\" does not match the file name (expected \"" + expected + "\")";
      return nullptr;
    }
  }
  return t;
}

std::shared_ptr<Prefab> ReadPrefabText(std::string_view text, std::string_view fileNameForErrors, const std::string& prefabName,
                                       AssetStore& assets, std::string& error) {
  const std::string file(fileNameForErrors);
  auto& stack = t_prefabsInProgress;
  if (std::find(stack.begin(), stack.end(), prefabName) != stack.end()) {
    std::string chain;
    bool on = false;
    for (const std::string& s : stack) {
      // Starts the chain at the first use of the repeated prefab and leaves out what led to it.
      // With X, A, B in progress and A met again, the message shows "A -> B -> A".
      on = on || s == prefabName;
      if (on) chain += s + " -> ";
    }
    error = file + ": prefab '" + prefabName + "' includes itself (" + chain + prefabName + ")";
    return nullptr;
  }
  // Placed after the search, which would otherwise find this very name, and before Build, where a
  // prefab fetched from the store may lead back here.
  PrefabInProgress guard(prefabName);

  json doc;
  if (!ParseJson(text, file, doc, error)) return nullptr;
  if (!doc.is_object() || doc.size() != 1 || !doc.contains("prefab"))
    return error = file + ": a prefab file must hold {\"prefab\": {...}} and nothing else", nullptr;
  TreeBuilder b(file, assets);
  std::unique_ptr<Object> root = b.Build(doc["prefab"], "", 0, 0);
  if (!root) return error = b.error(), nullptr;
  if (!b.Resolve({root.get()})) return error = b.error(), nullptr;
  auto prefab = std::make_shared<Prefab>(std::move(root));
  prefab->SetName(prefabName);
  return prefab;
}

std::shared_ptr<Prefab> ReadPrefabFile(const std::filesystem::path& file, AssetStore& assets, std::string& error) {
  std::string text;
  if (!ReadTextFile(file, text, error)) return nullptr;
  std::string name = file.filename().string();
  constexpr std::string_view kSuffix = ".prefab.json";
  // Leaves "crate" for "crate.prefab.json"; a file without the suffix keeps its whole file name as
  // the prefab's name.
  if (EndsWith(name, kSuffix)) name.resize(name.size() - kSuffix.size());
  return ReadPrefabText(text, file.generic_string(), name, assets, error);
}

}  // namespace ks
