// SelfDestruct: a notice that hides itself a moment after each showing. A cash notice
// (isCash) is simply deactivated after 2 s; any other plays its exit animation (animator bool
// "Exit") after 1.5 s and is deactivated 1.5 s later.
#pragma once
#include "engine/core/engine.h"

namespace ks {

class SelfDestruct : public Component {
  KS_COMPONENT(SelfDestruct, Component)

public:
  bool isCash = false;

  void OnEnable() override;
  void OnDisable() override;
  void ExitIt();
  void ExitIt2();
};

}  // namespace ks
