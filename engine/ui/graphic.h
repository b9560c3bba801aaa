// Graphic: the base of everything a canvas draws (images, texts). It has a colour and may be
// a raycast target, the thing a pointer lands on. Buttons and toggles tint it and fade it
// through a separate runtime tint, so an animated or scripted `color` is kept as set.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_geometry.h"

namespace ks {

class Graphic : public Component {
  KS_COMPONENT(Graphic, Component)

public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  // color × tint, alpha × fade.
  Color DrawColor() const;
  void SetTint(const Color& c) { tint_ = c; }
  const Color& tint() const { return tint_; }
  void SetFade(float alpha) { fade_ = Clamp01(alpha); }
  float fade() const { return fade_; }

  // Appends this graphic's quads for its frame.
  virtual void Populate(UiGeometry& out, const UiFrame& frame, UiPaintContext& ctx) = 0;
  // Whether a pointer at `screen` lands on it: its rectangle by default.
  virtual bool HitTest(const UiFrame& frame, Vec2 screen) const { return frame.Contains(screen); }

private:
  Color tint_{1, 1, 1, 1};
  float fade_ = 1;
};

}  // namespace ks
