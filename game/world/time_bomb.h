// TimeBomb: removes its parent object (a seasonal decoration, say) when the level starts in
// May by the device's local clock. In other months it does nothing.
#pragma once
#include "engine/core/engine.h"

namespace ks {

class TimeBomb : public Component {
  KS_COMPONENT(TimeBomb, Component)

public:
  void Start() override;
};

}  // namespace ks
