/*
 * Keeps the canvas registered with the UISystem while it is enabled, and works out its scale from
 * its own reference size and match value.
 */
#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"

namespace ks {

void Canvas::Reflect(ClassBuilder<Canvas>& c) {
  c.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
}
KS_DEFINE_COMPONENT(Canvas)

float Canvas::ScaleFactor(Vec2 screen) const { return CanvasScaleFactor(screen, referenceResolution, matchWidthOrHeight); }

void Canvas::OnEnable() {
  // The module pointer can be null; the canvas is then simply not registered.
  if (auto* ui = engine().module<UISystem>()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
  if (auto* ui = engine().module<UISystem>()) ui->RemoveCanvas(this);
}

}  // namespace ks
