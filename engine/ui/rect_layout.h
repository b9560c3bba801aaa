// Rectangle layout of UI elements. Each element under a canvas has a UIRect: anchors in its
// parent's rectangle, a pivot, a position of the pivot relative to the anchors and a size
// beyond the anchors' span. The scene object's own transform stays a 3D transform; the UI
// reads only its rotation about z and its x/y scale, applied about the pivot (a turning
// steering wheel is an ordinary local rotation). An object under a canvas without a UIRect
// fills its parent.
//
// Units are canvas units (screen pixels divided by the canvas scale), y up; screen points are
// pixels with the origin at the bottom-left, as in engine/input.
// Depends on engine/core; knows nothing of drawing.
#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/affine2.h"

namespace ks {

class Object;

// Where an element lies: its rectangle in its own frame (origin at the pivot, canvas units,
// y up) and the map from that frame to screen pixels.
struct UiFrame {
  Affine2 toScreen;
  Vec2 size{0, 0};
  Vec2 pivot{0.5f, 0.5f};

  Vec2 min() const { return -pivot * size; }
  Vec2 max() const { return (Vec2(1, 1) - pivot) * size; }
  // Screen corners: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
  Vec2 ScreenCorner(int i) const;
  Vec2 ScreenCenter() const;
  std::optional<Vec2> ScreenToLocal(Vec2 screen) const;
  // Inside the rectangle, edges included.
  bool Contains(Vec2 screen) const;
  // Screen pixels per canvas unit along the element's x and y axes.
  Vec2 PixelScale() const;
};

class UIRect : public Component {
  KS_COMPONENT(UIRect, Component)

public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // This element's frame inside its parent's frame.
  UiFrame Place(const UiFrame& parent) const;

  // Computed now from the canvas and the screen size of the engine's input (nullopt outside
  // a canvas). Components use these; the UI system keeps whole canvases laid out instead
  // (ui_layout.h).
  std::optional<UiFrame> Frame() const;
  // The four screen corners (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right); all
  // zero outside a canvas.
  void GetWorldCorners(Vec2 (&corners)[4]) const;
  // The rectangle's size in canvas units.
  Vec2 RectSize() const;

  // Conveniences for code that builds layouts.
  UIRect& Anchor(Vec2 min, Vec2 max) { return anchorMin = min, anchorMax = max, *this; }
  UIRect& Pivot(Vec2 p) { return pivot = p, *this; }
  UIRect& At(Vec2 position) { return anchoredPosition = position, *this; }
  UIRect& Size(Vec2 delta) { return sizeDelta = delta, *this; }
};

// The canvas's scale: how many screen pixels one canvas unit takes, blending the width and
// height ratios to the reference resolution logarithmically (match 0: width, 1: height).
float CanvasScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);
// The frame of a canvas's root: the whole screen, origin at its centre.
UiFrame CanvasRootFrame(Vec2 screen, float scale);
// The frame of any object under a canvas, computed fresh for a screen size.
std::optional<UiFrame> ComputeFrame(const Object& o, Vec2 screen);
// The screen size the UI of this object's engine lays out for (its input's; 1280x720 without).
Vec2 UiScreenSize(const Object& o);

}  // namespace ks
