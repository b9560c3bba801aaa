// The canvases' layout kept from one read to the next: every element's frame and every
// graphic to draw, in draw order. The UISystem refreshes it whenever it is about to read it
// (a hit test, a draw, a raycast), so a read right after a change, in the same frame, sees the
// change; frames in which nothing reads it cost nothing.
//
// Nothing announces a change to the UI: game code, animation tracks and the scenario harness
// write UIRect fields and transforms directly, and activation, parenting and components
// belong to engine/core. So Refresh compares what each frame was made from (the rectangle's
// anchors, pivot, position and size, the rotation and x/y scale, the canvas's reference
// resolution and match, the screen size) with the scene as it is now, and places again only
// the elements that changed and the ones below them. A change of structure (an object
// activated or deactivated, children added, removed or reordered, components added or
// removed) walks that one canvas again, and the set and order of root canvases (enabled,
// disabled, nested, sorting order, hierarchy order) is checked on every refresh. An unchanged
// canvas costs one comparison per element: no placement, no allocation.
//
// Depends on engine/core and the rect layout; knows nothing of drawing or input. Never keeps
// a raw pointer that it dereferences without first finding it again in the live scene.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/rect_layout.h"

namespace ks {

class Canvas;
class Component;
class Graphic;

class UiLayout {
public:
  // A graphic of an active element and its element's frame, in draw order. Graphics that
  // were disabled after the refresh are listed too: readers check isActiveAndEnabled.
  struct Item {
    Graphic* graphic;
    const UiFrame* frame;
  };
  // The work done so far, for tests and benchmarks.
  struct Stats {
    uint64_t refreshes = 0;
    uint64_t walks = 0;       // canvases walked from scratch
    uint64_t placements = 0;  // frames computed
  };

  // Brings the layout up to date with the scene and this screen size. `canvases` are the
  // enabled canvases in the order they were enabled; those nested under another enabled
  // canvas are laid out as part of it.
  void Refresh(const std::vector<Ref<Canvas>>& canvases, Vec2 screen);
  // Forgets everything (the objects are gone: scene switch).
  void Clear();

  const std::vector<Item>& items() const { return items_; }
  const Stats& stats() const { return stats_; }

private:
  // What a frame is made from besides its parent's frame. Compared bit for bit, so a NaN
  // that stays a NaN is no change: a rect's anchors, pivot, position and size, or a
  // canvas's reference resolution and match.
  struct Fields {
    uint64_t bits[5] = {};
    bool operator==(const Fields& o) const {
      return ((bits[0] ^ o.bits[0]) | (bits[1] ^ o.bits[1]) | (bits[2] ^ o.bits[2]) | (bits[3] ^ o.bits[3]) |
              (bits[4] ^ o.bits[4])) == 0;
    }
  };
  struct Node {
    Object* object = nullptr;  // found again under its parent before each use
    uint64_t id = 0;           // tells a new object at a freed address from the old one
    const Canvas* canvas = nullptr;
    const UIRect* rect = nullptr;
    int parent = -1;         // node index; -1 for the canvas's own object
    uint32_t end = 0;        // one past the last node below this one (nodes are in pre-order)
    uint32_t firstComponent = 0, componentCount = 0, childCount = 0;
    bool active = false;     // inactive nodes are leaves: nothing below them is kept
    Fields fields;
    // The rotation and x/y scale, read again only when the object's transform version moved
    // (a position change moves it too, and is no layout input).
    uint64_t transformVersion = 0;
    Quat rotation{1, 0, 0, 0};
    Vec2 scale{1, 1};
    UiFrame frame;
  };
  // A component as the walk saw it. Its life block, kept alive here, cannot be reused, so a
  // new component at the same address is told apart.
  struct ComponentSeen {
    const Component* component;
    std::shared_ptr<LifeBlock> life;
  };
  struct Segment {
    Ref<Canvas> canvas;
    std::vector<Node> nodes;
    std::vector<ComponentSeen> components;
    std::vector<std::pair<Graphic*, uint32_t>> graphics;  // with their node
  };
  // A root canvas as last sorted.
  struct Root {
    Canvas* canvas;
    int sortingOrder;
    uint64_t transformVersion;  // moves with any reparenting of it or of an object above it
    std::vector<int> key;       // hierarchy order, kept only when another root ties on sorting order
  };

  // Recomputes the sorted roots when the candidates differ from the last sort; true when the
  // order of root canvases changed.
  bool SortRoots(const std::vector<Ref<Canvas>>& canvases);
  bool RootsUnchanged() const;
  void Walk(Segment& s, Object& o, int parent, Vec2 screen);
  // False when the segment's structure no longer matches the scene.
  bool Update(Segment& s, Vec2 screen, bool screenChanged);
  static Fields ReadFields(const Node& n);
  void Place(Segment& s, uint32_t index, Vec2 screen);
  void CollectItems();

  std::vector<Segment> segments_;
  std::vector<Root> roots_;
  std::vector<Ref<Canvas>> lastCandidates_;  // the candidates roots_ was sorted from
  std::vector<Canvas*> candidates_;          // reused by each refresh
  std::vector<Item> items_;
  Vec2 screen_{-1, -1};
  Stats stats_;
};

}  // namespace ks
