#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cstring>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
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

namespace {

uint64_t Bits(Vec2 v) {
  uint64_t b;
  static_assert(sizeof b == sizeof v);
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

UiLayout::Fields UiLayout::ReadFields(const Node& n) {
  Fields f;
  if (n.canvas) {
    f.bits[0] = Bits(n.canvas->referenceResolution);
    f.bits[1] = Bits({n.canvas->matchWidthOrHeight, 0});
  } else if (const UIRect* r = n.rect) {
    f.bits[0] = Bits(r->anchorMin);
    f.bits[1] = Bits(r->anchorMax);
    f.bits[2] = Bits(r->pivot);
    f.bits[3] = Bits(r->anchoredPosition);
    f.bits[4] = Bits(r->sizeDelta);
  }
  return f;
}

void UiLayout::Place(Segment& s, uint32_t index, Vec2 screen) {
  Node& n = s.nodes[index];
  // The walk gives every node below the canvas's own object a parent.
  if (n.canvas) n.frame = CanvasRootFrame(screen, n.canvas->ScaleFactor(screen));
  else if (n.rect) n.frame = n.rect->Place(s.nodes[std::size_t(n.parent)].frame);
  else n.frame = s.nodes[std::size_t(n.parent)].frame;  // no UIRect: fills its parent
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
      s.components.push_back({c, c->life()});
      if (c->GetClass().IsA(Graphic::StaticClass())) s.graphics.emplace_back(static_cast<Graphic*>(c), index);
    }
    // A canvas below the root starts afresh from the screen, as the root does.
    n.canvas = o.GetComponent<Canvas>();
    n.rect = n.canvas ? nullptr : o.GetComponent<UIRect>();
    n.childCount = uint32_t(o.childCount());
    n.fields = ReadFields(n);
    n.transformVersion = o.transformVersion();
    n.rotation = o.localRotation();
    n.scale = Vec2(o.localScale());
  }
  Place(s, index, screen);
  for (std::size_t k = 0; k < o.childCount(); ++k) Walk(s, *o.GetChild(k), int(index), screen);
  s.nodes[index].end = uint32_t(s.nodes.size());
}

bool UiLayout::Update(Segment& s, Vec2 screen, bool screenChanged) {
  const Canvas* canvas = s.canvas.get();
  if (!canvas || s.nodes.empty()) return false;
  if (s.nodes[0].object != &canvas->object() || s.nodes[0].id != canvas->object().id()) return false;
  const auto count = uint32_t(s.nodes.size());
  // Nodes are in pre-order, so everything below a node placed again comes right after it,
  // up to its `end`.
  uint32_t placeUntil = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Node& n = s.nodes[i];
    // Alive: the canvas's own object, or found just now among its parent's children.
    const Object& o = *n.object;
    if (o.activeInHierarchy() != n.active) return false;
    if (!n.active) continue;
    if (o.componentCount() != n.componentCount) return false;
    for (uint32_t k = 0; k < n.componentCount; ++k) {
      const Component* c = o.componentAt(k);
      const ComponentSeen& seen = s.components[n.firstComponent + k];
      if (c != seen.component || c->life() != seen.life) return false;
    }
    if (o.childCount() != n.childCount) return false;
    uint32_t j = i + 1;
    for (uint32_t k = 0; k < n.childCount; ++k) {
      const Object* child = o.GetChild(k);
      const Node& cn = s.nodes[j];
      if (cn.object != child || child->id() != cn.id) return false;
      j = cn.end;
    }
    bool place = i < placeUntil;
    if (n.rect) {
      const Fields f = ReadFields(n);
      if (!(f == n.fields)) {
        n.fields = f;
        place = true;
      }
      if (o.transformVersion() != n.transformVersion) {
        n.transformVersion = o.transformVersion();
        const Quat q = o.localRotation();
        const Vec2 sc(o.localScale());
        if (std::memcmp(&q, &n.rotation, sizeof q) != 0 || Bits(sc) != Bits(n.scale)) {
          n.rotation = q;
          n.scale = sc;
          place = true;
        }
      }
    } else if (n.canvas) {
      const Fields f = ReadFields(n);
      if (screenChanged || !(f == n.fields)) {
        n.fields = f;
        place = true;
      }
    }
    if (place) {
      Place(s, i, screen);
      placeUntil = std::max(placeUntil, n.end);
    }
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
