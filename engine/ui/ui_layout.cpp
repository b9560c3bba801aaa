#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cstring>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace ks {

namespace {

bool UnderAnotherCanvas(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    if (const Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
  return false;
}

// Sibling indices from the root: the hierarchy order of an object.
std::vector<int> HierarchyKey(const Object& o) {
  std::vector<int> key;
  for (const Object* p = &o; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
  std::reverse(key.begin(), key.end());
  return key;
}

// Whether every object from `o` up to its root still sits at the sibling index `key` gives
// it. The root's own place among the scene's roots is not looked up (that costs a copy of
// the root list): roots keep their order among themselves, and one only moves by being
// reparented, which bumps the transform version of everything below it.
bool KeyHolds(const Object& o, const std::vector<int>& key) {
  std::size_t level = key.size();
  for (const Object* p = &o; level > 0; p = p->parent()) {
    --level;
    const Object* up = p->parent();
    if (!up) return level == 0;
    if (key[level] < 0 || up->GetChild(std::size_t(key[level])) != p) return false;
  }
  return false;
}

}  // namespace

void UiLayout::Clear() {
  segments_.clear();
  roots_.clear();
  lastCandidates_.clear();
  items_.clear();
  screen_ = {-1, -1};
}

bool UiLayout::RootsUnchanged() const {
  if (candidates_.size() != lastCandidates_.size()) return false;
  for (std::size_t i = 0; i < candidates_.size(); ++i)
    if (lastCandidates_[i].get() != candidates_[i]) return false;
  // Every root is one of the candidates, so alive.
  for (const Root& r : roots_) {
    if (r.canvas->sortingOrder != r.sortingOrder) return false;
    if (!r.key.empty() &&
        (r.canvas->object().transformVersion() != r.transformVersion || !KeyHolds(r.canvas->object(), r.key)))
      return false;
  }
  return true;
}

bool UiLayout::SortRoots(const std::vector<Ref<Canvas>>& canvases) {
  candidates_.clear();
  for (const Ref<Canvas>& r : canvases) {
    Canvas* c = r.get();
    if (c && c->isActiveAndEnabled() && !UnderAnotherCanvas(c->object())) candidates_.push_back(c);
  }
  if (RootsUnchanged()) return false;
  lastCandidates_.assign(candidates_.begin(), candidates_.end());
  roots_.clear();
  for (Canvas* c : candidates_) roots_.push_back({c, c->sortingOrder, c->object().transformVersion(), {}});
  // Hierarchy order breaks ties of sorting order; it costs a walk of the roots, so only
  // canvases that tie pay for it.
  for (std::size_t i = 0; i < roots_.size(); ++i)
    for (std::size_t j = 0; j < roots_.size(); ++j)
      if (i != j && roots_[i].sortingOrder == roots_[j].sortingOrder) {
        roots_[i].key = HierarchyKey(roots_[i].canvas->object());
        break;
      }
  std::stable_sort(roots_.begin(), roots_.end(), [](const Root& a, const Root& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.key < b.key;
  });
  return true;
}

void UiLayout::ReadInputs(const Node& n, const Object& o, Inputs& in) const {
  if (n.canvas) {
    in = {};
    in.v[0] = n.canvas->referenceResolution.x;
    in.v[1] = n.canvas->referenceResolution.y;
    in.v[2] = n.canvas->matchWidthOrHeight;
    return;
  }
  const UIRect& r = *n.rect;
  const Quat q = o.localRotation();
  const Vec3 s = o.localScale();
  const float v[16] = {r.anchorMin.x, r.anchorMin.y, r.anchorMax.x, r.anchorMax.y, r.pivot.x, r.pivot.y,
                       r.anchoredPosition.x, r.anchoredPosition.y, r.sizeDelta.x, r.sizeDelta.y,
                       q.w, q.x, q.y, q.z, s.x, s.y};
  std::memcpy(in.v, v, sizeof v);
}

void UiLayout::Place(Segment& s, uint32_t index, Vec2 screen) {
  Node& n = s.nodes[index];
  // The walk gives every node below the canvas's own object a parent.
  if (n.canvas) n.frame = CanvasRootFrame(screen, n.canvas->ScaleFactor(screen));
  else if (n.rect) n.frame = n.rect->Place(s.nodes[std::size_t(n.parent)].frame);
  else n.frame = s.nodes[std::size_t(n.parent)].frame;  // no UIRect: fills its parent
  n.placedIn = refresh_;
  ++stats_.placements;
}

void UiLayout::Walk(Segment& s, Object& o, int parent, Vec2 screen) {
  const auto index = uint32_t(s.nodes.size());
  s.nodes.emplace_back();
  {
    Node& n = s.nodes.back();
    n.object = &o;
    n.id = o.id();
    n.parent = parent;
    n.active = o.activeInHierarchy();
    n.end = index + 1;
    if (!n.active) return;
    n.firstComponent = uint32_t(s.components.size());
    n.componentCount = uint32_t(o.componentCount());
    for (std::size_t k = 0; k < o.componentCount(); ++k) {
      Component* c = o.componentAt(k);
      const ClassInfo& cls = c->GetClass();
      s.components.push_back({c, &cls});
      if (cls.IsA(Graphic::StaticClass())) s.graphics.emplace_back(static_cast<Graphic*>(c), index);
    }
    // A canvas below the root starts afresh from the screen, as the root does.
    n.canvas = o.GetComponent<Canvas>();
    n.rect = n.canvas ? nullptr : o.GetComponent<UIRect>();
    n.childCount = uint32_t(o.childCount());
    if (n.canvas || n.rect) ReadInputs(n, o, n.inputs);
  }
  Place(s, index, screen);
  for (std::size_t k = 0; k < o.childCount(); ++k) Walk(s, *o.GetChild(k), int(index), screen);
  s.nodes[index].end = uint32_t(s.nodes.size());
}

bool UiLayout::Update(Segment& s, Vec2 screen, bool screenChanged) {
  const Canvas* canvas = s.canvas.get();
  if (!canvas || s.nodes.empty()) return false;
  if (s.nodes[0].object != &canvas->object() || s.nodes[0].id != canvas->object().id()) return false;
  Inputs in;
  for (uint32_t i = 0; i < s.nodes.size(); ++i) {
    Node& n = s.nodes[i];
    // Alive: the canvas's own object, or found just now among its parent's children.
    const Object& o = *n.object;
    if (o.activeInHierarchy() != n.active) return false;
    if (!n.active) continue;
    if (o.componentCount() != n.componentCount) return false;
    for (uint32_t k = 0; k < n.componentCount; ++k) {
      const Component* c = o.componentAt(k);
      const ComponentSeen& seen = s.components[n.firstComponent + k];
      if (c != seen.component || &c->GetClass() != seen.cls) return false;
    }
    if (o.childCount() != n.childCount) return false;
    uint32_t j = i + 1;
    for (uint32_t k = 0; k < n.childCount; ++k) {
      const Object* child = o.GetChild(k);
      const Node& cn = s.nodes[j];
      if (cn.object != child || child->id() != cn.id) return false;
      j = cn.end;
    }
    bool place = n.parent >= 0 && s.nodes[std::size_t(n.parent)].placedIn == refresh_;
    if (n.canvas || n.rect) {
      ReadInputs(n, o, in);
      if (std::memcmp(&in, &n.inputs, sizeof in) != 0) {
        n.inputs = in;
        place = true;
      }
      if (n.canvas && screenChanged) place = true;
    }
    if (place) Place(s, i, screen);
  }
  return true;
}

void UiLayout::CollectItems() {
  items_.clear();
  for (const Segment& s : segments_)
    for (const auto& [graphic, node] : s.graphics) items_.push_back({graphic, &s.nodes[node].frame});
}

void UiLayout::Refresh(const std::vector<Ref<Canvas>>& canvases, Vec2 screen) {
  ++stats_.refreshes;
  ++refresh_;
  const bool screenChanged = std::memcmp(&screen, &screen_, sizeof screen) != 0;
  screen_ = screen;
  bool itemsChanged = false;
  if (SortRoots(canvases)) {
    // Canvases that stay keep what they have; new ones are walked below.
    std::vector<Segment> next;
    next.reserve(roots_.size());
    for (const Root& r : roots_) {
      auto it = std::find_if(segments_.begin(), segments_.end(), [&](const Segment& s) { return s.canvas.get() == r.canvas; });
      if (it != segments_.end()) {
        next.push_back(std::move(*it));
      } else {
        next.emplace_back();
        next.back().canvas.reset(r.canvas);
      }
    }
    segments_ = std::move(next);
    itemsChanged = true;
  }
  for (Segment& s : segments_) {
    if (Update(s, screen, screenChanged)) continue;
    s.nodes.clear();
    s.components.clear();
    s.graphics.clear();
    if (Canvas* c = s.canvas.get()) Walk(s, c->object(), -1, screen);
    ++stats_.walks;
    itemsChanged = true;
  }
  if (itemsChanged) CollectItems();
}

}  // namespace ks
