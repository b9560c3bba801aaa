// The promotion banner names the rank just reached; notices hide themselves on time, afresh
// at each showing; the May decoration goes in May only; notice icons reset when shown.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/world/animate_uv.h"
#include "game/world/self_destruct.h"
#include "game/world/stage_promotion.h"
#include "game/world/time_bomb.h"
#include "game/world/update_notification_sprite.h"
#include "tests/game/world/world_fixture.h"

namespace ks::worldtest {
namespace {

// At this step the timed tests can count whole frames: 1.5 s is 90 of them, 2 s is 120.
constexpr double kFrame = 1.0 / 60;

// Each call makes a separate sprite, so comparing pointers tells one emblem from another although
// all are blank 2 by 2 images.
std::shared_ptr<Sprite> Emblem() { return std::make_shared<Sprite>(Image(2, 2)); }

// ---- promotion banner ----------------------------------------------------------------------

struct RankCase {
  // The stage just played, counted from 0, then the two saved counters of completed stages. The
  // emblem is an index into the banner's Ranks.
  int stage, drivingDone, flyingDone;
  const char* shows;
  int emblem;
};

class PromotionTest : public WorldTest, public ::testing::WithParamInterface<RankCase> {
protected:
  // The banner is switched off before its component is added, so the rank is not worked out until
  // a test has written the stage and counters and switches it on.
  void SetUp() override {
    BindPrefs();
    banner = engine.CreateObject("StagePromotion");
    banner->SetActive(false);
    image = engine.CreateObject("Emblem", banner)->AddComponent<UIImage>();
    title = engine.CreateObject("Title", banner)->AddComponent<UIText>();
    promo = banner->AddComponent<StagePromotion>();
    // Eight different sprites, indices 0 to 7, so that a wrong index shows up as a wrong pointer.
    for (int k = 0; k < 8; ++k) promo->Ranks.push_back(Emblem());
    promo->RankImage = image;
    promo->RankName = title;
  }
  Object* banner = nullptr;
  UIImage* image = nullptr;
  UIText* title = nullptr;
  StagePromotion* promo = nullptr;
};

TEST_P(PromotionTest, ShowsTheRankJustReached) {
  const RankCase& c = GetParam();
  SceneHandler::CurrentStage = c.stage;
  PlayerPrefs::SetInt("CurrentMaximumStage", c.drivingDone);
  PlayerPrefs::SetInt("CurrentMaximumStageFlying", c.flyingDone);
  // Showing the banner is what fills it in. No frame runs before the checks, so the name and
  // emblem must be set during activation itself.
  banner->SetActive(true);
  EXPECT_EQ(title->text, c.shows);
  EXPECT_EQ(image->sprite, promo->Ranks[std::size_t(c.emblem)]);
}

// Stages 0 to 3 take the driving counter as the rank index; from stage 4 on it is 4 plus the
// flying counter. Stage 6 with 3 flying stages done gives 4 + 3 = 7, while stage 7 with 4 done
// would give 8 and is held at 7, the last entry. The final row sets a higher flying counter to
// show that it is ignored on a driving stage.
INSTANTIATE_TEST_SUITE_P(
    Ranks, PromotionTest,
    ::testing::Values(RankCase{0, 1, 0, "LIEUTENENT", 1},         // driving stage 0 completed
                      RankCase{2, 3, 0, "CHIEF", 3},              //
                      RankCase{3, 4, 0, "FLYING TRAINEE", 4},     // the last driving stage
                      RankCase{4, 4, 1, "FLYING LIEUTENENT", 5},  // the first flying stage
                      RankCase{6, 4, 3, "FLYING CHIEF", 7},       //
                      RankCase{7, 4, 4, "FLYING CHIEF", 7},       // all flying stages: the highest rank
                      RankCase{3, 2, 3, "CAPTAIN", 2}));          // a driving stage reads the driving counter

TEST_F(WorldTest, PromotionBannerHidesAtTheEndOfItsAnimationAndSurvivesShortLists) {
  BindPrefs();
  Object* banner = engine.CreateObject("StagePromotion");
  banner->SetActive(false);
  auto* title = engine.CreateObject("Title", banner)->AddComponent<UIText>();
  auto* image = engine.CreateObject("Emblem", banner)->AddComponent<UIImage>();
  auto* promo = banner->AddComponent<StagePromotion>();
  promo->RankName = title;
  promo->RankImage = image;
  EXPECT_EQ(promo->RankNames.size(), 8u);
  PlayerPrefs::SetInt("CurrentMaximumStage", 2);
  Log::SetEcho(false);
  banner->SetActive(true);  // no emblems assigned in the scene
  Log::SetEcho(true);
  EXPECT_EQ(title->text, "CAPTAIN");
  EXPECT_EQ(image->sprite, nullptr);
  std::string err;
  // The operation is called by its name, and the banner ends up inactive, ready to be shown again.
  ASSERT_TRUE(promo->CallOperation("DestroyMe", Value{}, &err)) << err;
  EXPECT_FALSE(banner->activeSelf());
}

// ---- self-hiding notices -------------------------------------------------------------------

class NoticeTest : public WorldTest {
protected:
  // Built hidden, so the timers run from the moment a test shows the notice, and isCash is already
  // set by then to choose between the two timings.
  SelfDestruct* Notice(bool cash) {
    notice = engine.CreateObject(cash ? "CashGot" : "Notice");
    notice->SetActive(false);
    animator = notice->AddComponent<Animator>();
    auto* s = notice->AddComponent<SelfDestruct>();
    s->isCash = cash;
    return s;
  }
  // Frames of 1/60 s until the notice is hidden; at most `limit` seconds.
  int FramesVisible(float limit = 10) {
    int n = 0;
    // A notice that never hides ends the loop at the limit, 600 frames by default, and so fails
    // the count instead of hanging the test.
    while (notice->activeSelf() && n < int(limit * 60)) {
      engine.Frame(kFrame);
      ++n;
    }
    return n;
  }
  Object* notice = nullptr;
  Animator* animator = nullptr;
};

TEST_F(NoticeTest, ACashNoticeIsGoneAfterTwoSecondsWithoutAnExitAnimation) {
  Notice(true);
  notice->SetActive(true);
  EXPECT_EQ(FramesVisible(), 120);
  EXPECT_FALSE(animator->GetBool("Exit"));
}

TEST_F(NoticeTest, OtherNoticesPlayTheirExitAfterOneAndAHalfSecondsAndGoAtThree) {
  Notice(false);
  notice->SetActive(true);
  // 89 frames are just short of 1.5 s; the next one reaches it. The 90 frames counted after that
  // bring the total to 180, which is 3 s.
  for (int f = 0; f < 89; ++f) engine.Frame(kFrame);
  EXPECT_FALSE(animator->GetBool("Exit"));
  engine.Frame(kFrame);
  EXPECT_TRUE(animator->GetBool("Exit"));
  EXPECT_EQ(FramesVisible(), 90);
}

TEST_F(NoticeTest, ShowingAgainDropsTheEarlierTimers) {
  Notice(true);
  notice->SetActive(true);
  // One of the two seconds is used up here. Had the first timer survived the hiding, the notice
  // would go after 60 more frames, not 120.
  for (int f = 0; f < 60; ++f) engine.Frame(kFrame);
  notice->SetActive(false);  // hidden by another component after 1 s ...
  notice->SetActive(true);   // ... and shown again at once
  EXPECT_EQ(FramesVisible(), 120) << "a full 2 s from the second showing";
}

TEST_F(NoticeTest, AShownAgainNoticeDoesNotStartOnItsExitAnimation) {
  Notice(false);
  notice->SetActive(true);
  // Runs the first showing to its end, which leaves Exit set on the animator. The next showing has
  // to clear it and start both timers afresh.
  FramesVisible();
  notice->SetActive(true);
  EXPECT_FALSE(animator->GetBool("Exit"));
  EXPECT_EQ(FramesVisible(), 180);
}

// ---- the May decoration ----------------------------------------------------------------------

struct MonthCase {
  int month;
  bool removed;
};

class TimeBombTest : public WorldTest, public ::testing::WithParamInterface<MonthCase> {};

TEST_P(TimeBombTest, RemovesItsParentInMayOnly) {
  // The clock is set before the component exists, so its first look at the date already sees the
  // month under test.
  engine.device().SetClock(DateTime{2025, GetParam().month, 28, 12, 0, 0});
  Object* decoration = engine.CreateObject("Bunting");
  engine.CreateObject("Bomb", decoration)->AddComponent<TimeBomb>();
  // The Ref turns false once the object is destroyed, whereas the raw pointer would dangle.
  Ref<Object> kept = decoration;
  Step(2);
  EXPECT_EQ(!kept, GetParam().removed);
}

// April and June stand on either side of May to catch a month counted from 0.
INSTANTIATE_TEST_SUITE_P(Months, TimeBombTest,
                         ::testing::Values(MonthCase{4, false}, MonthCase{5, true}, MonthCase{6, false},
                                           MonthCase{12, false}));

TEST_F(WorldTest, TimeBombWithoutAParentRemovesNothing) {
  // A May date, so the missing parent is the only thing that can keep the object from being
  // removed.
  engine.device().SetClock(DateTime{2025, 5, 1, 9, 0, 0});
  Object* lone = engine.CreateObject("Bomb");
  lone->AddComponent<TimeBomb>();
  Log::SetEcho(false);
  Step(2);
  Log::SetEcho(true);
  EXPECT_NE(engine.Find("Bomb"), nullptr);
}

// ---- notice icons --------------------------------------------------------------------------

TEST_F(WorldTest, NoticeIconIsResetToItsDefaultEachTimeItIsShown) {
  Object* icon = engine.CreateObject("Icon");
  icon->SetActive(false);
  auto* image = icon->AddComponent<UIImage>();
  auto* reset = icon->AddComponent<UpdateNotificationSprite>();
  reset->DefaultIcon = Emblem();
  icon->SetActive(true);
  EXPECT_EQ(image->sprite, reset->DefaultIcon);
  // A new sprite, different from DefaultIcon, so the last check passes only if the second showing
  // puts the default back.
  image->sprite = Emblem();  // another component showed a different picture
  icon->SetActive(false);
  icon->SetActive(true);
  EXPECT_EQ(image->sprite, reset->DefaultIcon);
}

// ---- scrolling textures ----------------------------------------------------------------------

TEST_F(WorldTest, ScrollsItsOwnMaterialAndCatchesUpWhenItsRendererIsBack) {
  // Both signs are given this one material. The scrolling must go to the moving sign's own copy,
  // or the plain sign would move with it.
  auto shared = std::make_shared<MaterialAsset>();
  Object* sign = engine.CreateObject("MovingSign");
  auto* drawn = sign->AddComponent<MeshRenderer>();
  drawn->SetSharedMaterial(shared);
  auto* uv = sign->AddComponent<AnimateUV>();
  uv->uvAnimationRate = {1, 0.5f};
  Object* plain = engine.CreateObject("PlainSign");
  plain->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);

  // One second at a rate of (1, 0.5) per second gives an offset of (1, 0.5).
  for (int f = 0; f < 60; ++f) engine.Frame(kFrame);
  EXPECT_NEAR(drawn->material()->textureOffset().x, 1.0f, 1e-4f);
  EXPECT_NEAR(drawn->material()->textureOffset().y, 0.5f, 1e-4f);
  EXPECT_EQ(shared->textureOffset(), Vec2(0, 0)) << "the sign next to it, with the same material, stands still";

  // While the renderer is off, uvOffset keeps growing, by 0.5 in 30 frames to 1.5, but the
  // material stays at 1.0. The first frame after it is back writes the whole sum, 1.5 plus that
  // frame's 1/60.
  drawn->SetEnabled(false);
  for (int f = 0; f < 30; ++f) engine.Frame(kFrame);
  EXPECT_NEAR(drawn->material()->textureOffset().x, 1.0f, 1e-4f);
  EXPECT_NEAR(uv->uvOffset.x, 1.5f, 1e-4f);
  drawn->SetEnabled(true);
  engine.Frame(kFrame);
  EXPECT_NEAR(drawn->material()->textureOffset().x, 1.5f + 1.0f / 60, 1e-4f);
}

}  // namespace
}  // namespace ks::worldtest
