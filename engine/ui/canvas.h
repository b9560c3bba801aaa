// The canvas: the root of a screen-overlay UI. It scales its layout to a reference
// resolution (landscape 1280x720 by default, matching width and height half each), so one
// layout sits comfortably on 16:9 and 19.5:9 phones and 4:3 tablets. Canvases draw in
// increasing sortingOrder, then in hierarchy order; inside a canvas, later elements in
// hierarchy order draw on top and receive pointers first.
// An enabled canvas announces itself to the engine's UISystem (engine/ui/ui_system.h).
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ks {

class Canvas : public Component {
  KS_COMPONENT(Canvas, Component)

public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0: follow the width, 1: the height
  int sortingOrder = 0;

  // Screen pixels per canvas unit on a screen of this size.
  float ScaleFactor(Vec2 screen) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ks
