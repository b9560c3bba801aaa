// StagePromotion: the rank promotion banner shown after a stage is completed. When shown it
// puts up the emblem and title of the rank just reached: the completed-stage counter of the
// licence being played (flying when SceneHandler.CurrentStage is above 3, the flying ranks
// then starting at index 4) picks the entry of Ranks and RankNames. Its animation calls
// DestroyMe at the end.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/sprite.h"

namespace ks {

class UIImage;
class UIText;

class StagePromotion : public Component {
  KS_COMPONENT(StagePromotion, Component)

public:
  StagePromotion();

  std::vector<std::shared_ptr<Sprite>> Ranks;  // emblems, in the order of RankNames
  Ref<UIImage> RankImage;
  Ref<UIText> RankName;
  std::vector<std::string> RankNames;

  void OnEnable() override;
  void DestroyMe();

  // The rank index the banner shows, from the stage being played and the stored counters.
  static int RankIndex();
};

}  // namespace ks
