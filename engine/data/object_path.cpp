/*
 * Translates both ways between scene paths and objects. Resolving splits the path into segments,
 * then walks down from the given roots one level per segment, by name or index, and stops with an
 * error at a segment that does not pick out one object. Building a path climbs from the object to
 * its root and chooses for each level a form the resolver accepts. A path that holds an index is
 * good only while the order of the siblings stays the same.
 */
#include "engine/data/object_path.h"

#include <charconv>

#include "engine/core/object.h"

namespace ks {

namespace {

// "#N" with N a plain decimal number; false for anything else.
bool ParseIndex(std::string_view seg, std::size_t& index) {
  if (seg.size() < 2 || seg[0] != '#') return false;
  const char* b = seg.data() + 1;
  const char* e = seg.data() + seg.size();
  // Overflow sets `ec`, and trailing characters leave `ptr` short of the end, so "#2x" and a
  // number too large for size_t both fail.
  auto r = std::from_chars(b, e, index);
  return r.ec == std::errc{} && r.ptr == e;
}

// The first `upTo` segments as a path, for messages; zero segments give "/", the level of the
// roots.
std::string Joined(const std::vector<std::string_view>& segs, std::size_t upTo) {
  std::string s;
  for (std::size_t i = 0; i < upTo; ++i) s += "/" + std::string(segs[i]);
  return s.empty() ? "/" : s;
}

}  // namespace

Object* ResolveObjectPath(std::string_view path, const std::vector<Object*>& roots, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "path '" + std::string(path) + "' must start with '/'";
    return nullptr;
  }
  std::vector<std::string_view> segs;
  std::string_view rest = path.substr(1);
  for (;;) {
    std::size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    // Catches "/" alone, a doubled slash and a trailing one, and guarantees that seg[0] below can
    // be read.
    if (seg.empty()) {
      error = "path '" + std::string(path) + "' has an empty segment";
      return nullptr;
    }
    segs.push_back(seg);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }

  // Walks without copying child lists: a scene resolves thousands of these.
  Object* cur = nullptr;
  // While `cur` is null the walk is still above the roots, so `roots` stands in for the child
  // list.
  auto count = [&] { return cur ? cur->childCount() : roots.size(); };
  auto at = [&](std::size_t i) { return cur ? cur->GetChild(i) : roots[i]; };
  for (std::size_t i = 0; i < segs.size(); ++i) {
    std::string_view seg = segs[i];
    Object* next = nullptr;
    std::size_t index = 0;
    const std::size_t n = count();
    if (seg[0] == '#') {
      if (!ParseIndex(seg, index)) {
        error = "path '" + std::string(path) + "': '" + std::string(seg) + "' is not a child index";
        return nullptr;
      }
      if (index >= n) {
        error = "path '" + std::string(path) + "': " + Joined(segs, i) + " has no child " + std::string(seg) + " (it has " +
                std::to_string(n) + ")";
        return nullptr;
      }
      next = at(index);
    } else {
      int matches = 0;
      for (std::size_t k = 0; k < n; ++k) {
        Object* o = at(k);
        if (o->name() == seg) {
          // The scan goes on after a match: a second one must be noticed, and the message gives
          // the total.
          if (!next) next = o;
          ++matches;
        }
      }
      if (matches == 0) {
        error = "path '" + std::string(path) + "': no object '" + std::string(seg) + "' under " + Joined(segs, i);
        return nullptr;
      }
      if (matches > 1) {
        error = "path '" + std::string(path) + "': " + std::to_string(matches) + " objects named '" + std::string(seg) +
                "' under " + Joined(segs, i) + "; pick one with #N";
        return nullptr;
      }
    }
    cur = next;
  }
  return cur;
}

std::string UnambiguousPath(const Object& obj, const std::vector<Object*>& roots) {
  std::string path;
  for (const Object* o = &obj; o; o = o->parent()) {
    std::vector<Object*> siblings = o->parent() ? o->parent()->Children() : roots;
    std::size_t index = 0;
    int sameName = 0;
    bool found = false;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == o) {
        index = i;
        found = true;
      }
      // `o` counts itself, so 1 means unique. For children Door, Wheel, Wheel the last segments
      // are "Door", "#1" and "#2".
      if (siblings[i]->name() == o->name()) ++sameName;
    }
    // A root that is not among `roots` is the only root we know of.
    if (!found && !o->parent()) {
      index = 0;
      sameName = 1;
    }
    std::string err;
    std::string seg = (sameName == 1 && IsValidObjectName(o->name(), err)) ? o->name() : "#" + std::to_string(index);
    path = "/" + seg + path;
  }
  return path;
}

bool IsValidObjectName(std::string_view name, std::string& error) {
  if (name.empty()) {
    error = "an object name must not be empty";
    return false;
  }
  if (name.find('/') != std::string_view::npos) {
    error = "object name '" + std::string(name) + "' must not contain '/'";
    return false;
  }
  if (name[0] == '#') {
    error = "object name '" + std::string(name) + "' must not start with '#' (kept for child indices)";
    return false;
  }
  return true;
}

}  // namespace ks
