/*
 * Shows or hides the object found as "MapIcon" to match isActive, calling SetActive only when the
 * two differ; without one, nothing happens.
 */
#include "engine/render/components/map_marker.h"

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ks {

void MapMarker::Apply() {
  Object* picture = gameObject()->Find("MapIcon");
  if (picture && picture->activeSelf() != isActive) picture->SetActive(isActive);
}

void MapMarker::Reflect(ClassBuilder<MapMarker>& c) { c.Field("isActive", &MapMarker::isActive); }
KS_DEFINE_COMPONENT(MapMarker)

}  // namespace ks
