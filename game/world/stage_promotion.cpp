#include "game/world/stage_promotion.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/progress/my_data.h"
#include "game/world/by_name.h"

namespace ks {

StagePromotion::StagePromotion() : RankNames(MyData::RankNames.begin(), MyData::RankNames.end()) {}

// The counters run one past the last rank once a licence is complete (all four flying
// stages give 4 + 4 = 8); the banner then stays on the highest rank rather than reading past
// the list.
int StagePromotion::RankIndex() {
  const bool flying = by_name::StaticInt("SceneHandler", "CurrentStage") > 3;
  const int k = flying ? MyData::MaxStageComplete(true) + 4 : MyData::MaxStageComplete();
  return std::clamp(k, 0, int(MyData::RankNames.size()) - 1);
}

void StagePromotion::OnEnable() {
  const std::size_t k = std::size_t(RankIndex());
  if (k < Ranks.size())
    RankImage->sprite = Ranks[k];
  else
    Log::Warning("StagePromotion on ", gameObject()->Path(), ": no emblem for rank ", k);
  if (k < RankNames.size())
    RankName->text = RankNames[k];
  else
    Log::Warning("StagePromotion on ", gameObject()->Path(), ": no title for rank ", k);
}

void StagePromotion::DestroyMe() { gameObject()->SetActive(false); }

void StagePromotion::Reflect(ClassBuilder<StagePromotion>& c) {
  c.Field("Ranks", &StagePromotion::Ranks)
      .Field("RankImage", &StagePromotion::RankImage)
      .Field("RankName", &StagePromotion::RankName)
      .Field("RankNames", &StagePromotion::RankNames)
      .Op("DestroyMe", &StagePromotion::DestroyMe);
}
KS_DEFINE_COMPONENT(StagePromotion)

}  // namespace ks
