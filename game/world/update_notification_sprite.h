// UpdateNotificationSprite: puts an icon back to its default picture (DefaultIcon) each time
// it is shown, whatever another component changed it to meanwhile.
#pragma once
#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/sprite.h"

namespace ks {

class UpdateNotificationSprite : public Component {
  KS_COMPONENT(UpdateNotificationSprite, Component)

public:
  std::shared_ptr<Sprite> DefaultIcon;

  void OnEnable() override;
};

}  // namespace ks
