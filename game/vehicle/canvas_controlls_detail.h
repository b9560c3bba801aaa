// Small helpers shared by the source files of CanvasControlls; not part of its interface.
#pragma once
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace ks::hud_detail {

// The component of type T on `o`; throws MissingObject when it has none.
template <class T> T& NeedComponent(Object& o) {
  T* c = o.GetComponent<T>();
  if (!c) throw MissingObject(Cat(o.Path(), " has no ", T::StaticClass().name));
  return *c;
}

// The image a toggle shows its state on: its target graphic, or the image on its object.
inline UIImage& ImageOf(Toggle& t) {
  Graphic* g = t.targetGraphic.get();
  if (!g) g = t.GetComponent<Graphic>();
  if (auto* image = dynamic_cast<UIImage*>(g)) return *image;
  throw MissingObject(Cat("toggle ", t.object().Path(), " has no image"));
}

}  // namespace ks::hud_detail
