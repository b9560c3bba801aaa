// The breakdown recovery through the real bus, its breakdown panel (DamagedCanvas with
// DestroyScript), the director's recovery options and rewarded-video receivers, the
// not-enough-cash panel and the emergency service animations.
#include "engine/anim/clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level/cash_messages.h"
#include "game/level/language_rule.h"
#include "game/world/cash_labels.h"
#include "tests/game/passengers/passenger_fixture.h"

namespace ks::passtest {
namespace {

// Breaks the bus down and follows it back to a running state through cash, the service, the free
// choice or a rewarded video, checking fuel, health, cash, HUD and panel. Broken() sets the scene:
// it builds the level, starts the engine and breaks the bus. The tests then act through the
// panel's buttons or the handler and step frames before reading most results.
// Bus_Control::DamagePanelShown, the refill flags of SceneHandler and sh->RewardAction are the
// shared state: the last decides whether a finished video pays cash or a recovery.
class Recovery : public PassengerLevel {
protected:
  // The level with the engine running, then a breakdown with its panel up.
  void Broken(bool wreck = false) {
    Build();
    // A fatal failure inside Build() returns from Build() alone, so it has to be looked for here
    // before bc is used. For the same reason the tests wrap Broken() in ASSERT_NO_FATAL_FAILURE.
    if (HasFatalFailure()) return;
    bc->Enginekey(true);
    BreakDown(wreck);
    ASSERT_NE(DamagedPanel(), nullptr) << "the bus put up no breakdown panel";
    ASSERT_NE(DamagedPanel()->GetComponent("DestroyScript"), nullptr) << "the breakdown panel prefab lost its DestroyScript";
    ASSERT_TRUE(Bus_Control::DamagePanelShown);
  }
  // A button of a panel, by its name anywhere below the panel (the layout may move it).
  void Press(Object* panel, const std::string& button) {
    Object* b = NameLink::FindBelow(panel, button);
    ASSERT_NE(b, nullptr) << "no button " << button;
    b->GetComponent<Button>()->Press();
  }
  // Lower limits, not exact values: with a MaxFuel of 50, a fuel of 20 and a Health of 100 pass.
  // That lets one check serve a recovery that fills the tank and one that fills it partly.
  bool Recovered() const { return bc->fuel >= 0.4f * bc->MaxFuel && bc->Health >= 100; }
  // A null object gives "(none)", so a missing label fails the comparison with readable text
  // instead of crashing the test. An object that is passed in must carry a UIText.
  std::string TextOf(Object* o) const { return o ? o->GetComponent<UIText>()->text : "(none)"; }
  Object* StandIn() const {
    for (Object* r : engine.roots())
      if (r->name() == "RewardedVideoStandIn" && !r->destroyPending()) return r;
    return nullptr;
  }
  AdManager* Ads() { return engine.CreateObject("AdManager")->AddComponent<AdManager>(); }
};

// ---- paying for a recovery ------------------------------------------------------------------

enum class Pay { Instant, Service, Free };

struct CashCase {
  const char* name;
  int cash;
  Pay how;
  bool paid;
  int after;
};

class Prices : public Recovery, public ::testing::WithParamInterface<CashCase> {};

// Opens the options, makes one choice and then splits on whether the cash reached. A refusal has
// to leave the breakdown as it was, while a payment has to clear the panels and restore the bus.
TEST_P(Prices, CashThatReachesPaysAndTooLittleShowsTheNotEnoughCashPanel) {
  const CashCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Broken());
  EXPECT_FALSE(hud->activeSelf()) << "the breakdown panel hides the HUD";
  SetCash(c.cash);
  handler->ShowOtherMenu();
  ASSERT_TRUE(RecoveryOptions()->activeSelf());
  // Kept so that the check below can tell that the handler remembered this very button as
  // ReturnObjectMain.
  Object* serviceButton = NameLink::FindBelow(RecoveryOptions(), "ServiceButton");
  switch (c.how) {
    case Pay::Instant: Press(DamagedPanel(), "PaySOS"); break;
    case Pay::Service: handler->SubtractOneGrandCash(serviceButton); break;
    case Pay::Free: handler->SOSSelectionMenu(false); break;
  }
  Step();
  EXPECT_EQ(Cash(), c.after);
  // Checked ahead of the split on paid, so it also holds for the refused service cases with 999
  // and -50 in cash.
  if (c.how == Pay::Service) {
    EXPECT_EQ(handler->ReturnObjectMain.get(), serviceButton);
  }
  // The refused cases end in this branch, because what follows it expects a recovered bus.
  if (!c.paid) {
    EXPECT_EQ(PayPanels(), 1);
    EXPECT_TRUE(RecoveryOptions()->activeSelf()) << "the options stay open under the cash panel";
    EXPECT_NE(DamagedPanel(), nullptr);
    EXPECT_TRUE(Bus_Control::DamagePanelShown);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_LE(bc->fuel, 0) << "the bus stays broken";
    EXPECT_EQ(engine.FindWithTag("Repairing"), nullptr);
    return;
  }
  EXPECT_EQ(PayPanels(), 0);
  EXPECT_FALSE(RecoveryOptions()->activeSelf());
  EXPECT_EQ(DamagedPanel(), nullptr) << "the breakdown panel goes with a paid or free recovery";
  EXPECT_FALSE(Bus_Control::DamagePanelShown);
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_EQ(sh->RewardAction, "RewardAssign") << "a video pays cash again once the panel is gone";
  // The service fills the tank at once but leaves FuelRefill set while its animation runs. The
  // instant and free recoveries are checked for their result alone.
  if (c.how == Pay::Service) {
    Object* anim = engine.FindWithTag("Repairing");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->name(), "FuelAnim") << "an empty tank gets the refuel";
    EXPECT_EQ(bc->fuel, bc->MaxFuel) << "the tank is full at once";
    EXPECT_TRUE(SceneHandler::FuelRefill);
  } else {
    EXPECT_TRUE(Recovered());
  }
  // Runs on for two seconds to catch a second breakdown set off by state left over from the first.
  Seconds(2);
  EXPECT_EQ(DamagedPanel(), nullptr) << "no new breakdown follows";
}

// The prices are tested on both sides of the limit: 2999 is refused and 3000 leaves 0, 999 is
// refused and 1000 leaves 0. With 5000 the instant recovery leaves 2000, negative cash stays at
// -50, and the free recovery leaves the 120 alone.
INSTANTIATE_TEST_SUITE_P(Recovery, Prices,
                         ::testing::Values(CashCase{"Instant2999", 2999, Pay::Instant, false, 2999},
                                           CashCase{"Instant3000", 3000, Pay::Instant, true, 0},
                                           CashCase{"Instant5000", 5000, Pay::Instant, true, 2000},
                                           CashCase{"Service999", 999, Pay::Service, false, 999},
                                           CashCase{"Service1000", 1000, Pay::Service, true, 0},
                                           CashCase{"ServiceWithNegativeCash", -50, Pay::Service, false, -50},
                                           CashCase{"FreeRecovery", 120, Pay::Free, true, 120}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the emergency service animations ---------------------------------------------------------

struct ServiceCase {
  const char* name;
  bool wreck;
  const char* animation;
  // The clip asset that holds the event, named differently from the object: FuelAnim goes with
  // ServiceRefuel, HealthAnim with ServiceRepair.
  const char* clip;
};

class Service : public Recovery, public ::testing::WithParamInterface<ServiceCase> {};

// Buys the service and samples the run frame by frame, noting when the refill flags clear and when
// the animation object goes. Both times are then compared with the event time stored in the clip.
TEST_P(Service, TheServiceRestoresTheBusAtItsEventAndNoSecondPanelComesMeanwhile) {
  const ServiceCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Broken(c.wreck));
  SetCash(1000);
  handler->SubtractOneGrandCash(nullptr);
  // Taken before the first step, so the frame in which the service starts counts towards the
  // measured time.
  const double bought = now();
  Step();
  Object* anim = engine.FindWithTag("Repairing");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->name(), c.animation);
  EXPECT_TRUE(c.wreck ? SceneHandler::HealthRefill : SceneHandler::FuelRefill);
  // The object destroys itself during the loop. The reference turns null then, where the plain
  // pointer would be left dangling.
  Ref<Object> alive(anim);

  double restored = -1, gone = -1;
  // The step limit turns a lost event or an animation that stays into a failed check below instead
  // of an endless loop; both times stay at -1 until seen.
  for (int i = 0; i < 400 && gone < 0; ++i) {
    Step();
    EXPECT_EQ(DamagedPanel(), nullptr) << "a breakdown panel came up during the service at " << now();
    // The first frame with both flags clear is taken as the moment of restoring; the test on
    // restored keeps later frames from overwriting it.
    if (restored < 0 && !SceneHandler::FuelRefill && !SceneHandler::HealthRefill) restored = now();
    if (!alive) gone = now();
  }
  std::string error;
  auto clip = engine.assets().Get<AnimationClip>(c.clip, &error);
  ASSERT_TRUE(clip) << error;
  ASSERT_GE(restored, 0) << "the bus was never restored";
  // The expected time is read from the clip, so retiming the clip needs no change here. Without a
  // matching event it stays 0 and the comparison below fails for a restore that came later.
  double event = 0;
  for (const AnimEvent& e : clip->events)
    if (e.operation == (c.wreck ? "HealthFilled" : "FuelRefilled")) event = e.time;
  EXPECT_NEAR(restored - bought, event, 0.06) << "restored at the clip's event";
  EXPECT_TRUE(Recovered());
  EXPECT_EQ(bc->Health, 100);
  ASSERT_GE(gone, 0) << "the animation never went";
  EXPECT_NEAR(gone - restored, 1.0, 0.06) << "it removes itself a second after the event";
  Seconds(1);
  EXPECT_EQ(DamagedPanel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Recovery, Service,
                         ::testing::Values(ServiceCase{"EmptyTank", false, "FuelAnim", "ServiceRefuel"},
                                           ServiceCase{"Wreck", true, "HealthAnim", "ServiceRepair"}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the pause screen and the options panel ---------------------------------------------------

TEST_F(Recovery, RecoveringFromThePauseScreenRunsTheGameAgain) {
  ASSERT_NO_FATAL_FAILURE(Broken());
  handler->ShowOtherMenu();
  // Sets up the paused state by hand, canvas shown and time stopped, since the recovery has to
  // undo both.
  handler->PauseCanvas->SetActive(true);
  engine.time().SetTimeScale(0);
  handler->SOSSelectionMenu(false);
  // No frame is stepped in between, so the time scale, the canvases and the options must have
  // changed within the call itself.
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_FALSE(handler->PauseCanvas->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(RecoveryOptions()->activeSelf());
}

struct CloseCase {
  const char* name;
  bool paused;
};

class CloseOptions : public Recovery, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseOptions, ClosingTheOptionsShowsTheHudUnlessThePauseScreenIsUp) {
  ASSERT_NO_FATAL_FAILURE(Broken());
  handler->ShowOtherMenu();
  handler->PauseCanvas->SetActive(GetParam().paused);
  handler->ShowControlCanvas();
  EXPECT_FALSE(RecoveryOptions()->activeSelf());
  // When playing, the HUD returns as the options close; when paused, it has to stay hidden because
  // the pause screen is still up.
  EXPECT_EQ(hud->activeSelf(), !GetParam().paused);
  EXPECT_NE(DamagedPanel(), nullptr) << "closing the options recovers nothing";
}

INSTANTIATE_TEST_SUITE_P(Recovery, CloseOptions, ::testing::Values(CloseCase{"Playing", false}, CloseCase{"Paused", true}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- rewarded videos --------------------------------------------------------------------------

class Video : public Recovery, public ::testing::WithParamInterface<bool> {};

TEST_P(Video, AVideoWatchedToTheEndRecoversTheBusAndOneCutShortChangesNothing) {
  const bool watched = GetParam();
  ASSERT_NO_FATAL_FAILURE(Broken());
  AdManager* ads = Ads();
  SetCash(250);
  EXPECT_EQ(sh->RewardAction, "SOSRewardAssign") << "while the panel is up a video pays out as recovery";
  Press(DamagedPanel(), "WatchVideo");
  // The inner search finds the button and the outer one looks below it, so the bar that is checked
  // belongs to this button.
  Object* loading = NameLink::FindBelow(NameLink::FindBelow(DamagedPanel(), "WatchVideo"), "LoadingBar");
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->activeSelf()) << "the button waits for the probe";
  Step();
  // The video is asked for after the probe has answered, so the probe is finished by hand and two
  // frames run before the request is counted.
  platform->FinishProbe(true);
  Step(2);
  ASSERT_EQ(ads->videosAsked, 1);
  EXPECT_EQ(StandIn(), nullptr) << "with an ad coordinator the stand-in never plays";
  ads->FinishVideo(watched);
  Step();
  // Holds for both outcomes: even a video watched to the end pays no cash here, because its reward
  // is the recovery.
  EXPECT_EQ(Cash(), 250);
  if (watched) {
    EXPECT_EQ(DamagedPanel(), nullptr);
    EXPECT_TRUE(Recovered());
    EXPECT_FALSE(Bus_Control::DamagePanelShown);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(sh->RewardAction, "RewardAssign");
  } else {
    EXPECT_NE(DamagedPanel(), nullptr);
    EXPECT_LE(bc->fuel, 0);
    EXPECT_TRUE(Bus_Control::DamagePanelShown);
    EXPECT_EQ(sh->RewardAction, "SOSRewardAssign");
  }
}

INSTANTIATE_TEST_SUITE_P(Recovery, Video, ::testing::Bool(),
                         [](const auto& i) { return i.param ? std::string("Watched") : std::string("CutShort"); });

TEST_F(Recovery, ClosingThePanelHandsTheVideoRewardBackToCash) {
  ASSERT_NO_FATAL_FAILURE(Broken());
  AdManager* ads = Ads();
  SetCash(250);
  DamagedPanel()->GetComponent("DestroyScript")->CallOperation("DestroyMyself", Value{});
  Step();
  EXPECT_EQ(DamagedPanel(), nullptr);
  EXPECT_EQ(sh->RewardAction, "RewardAssign");
  // Asks for a video with the panel gone. The reward action is back to RewardAssign, so the
  // finished video adds 100 to the stored 250, giving the 350 checked below.
  sh->ShowRewardedAd(nullptr);
  Step();
  platform->FinishProbe(true);
  Step(2);
  ads->FinishVideo(true);
  EXPECT_EQ(Cash(), 350);
}

TEST_F(Recovery, WithoutAnAdNetworkTheStandInCountsDownInRealTimeAndReportsTheVideoWatched) {
  ASSERT_NO_FATAL_FAILURE(Broken());
  Press(DamagedPanel(), "WatchVideo");
  Step();
  Object* video = StandIn();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(TextOf(video->Find("Screen/Title")), "Watching a video");
  EXPECT_EQ(TextOf(video->Find("Screen/Countdown")), "Reward in 3 s");
  Seconds(1.5);
  // The countdown rounds up: about 1.5 of the 3 seconds remain, which reads as 2.
  EXPECT_EQ(TextOf(video->Find("Screen/Countdown")), "Reward in 2 s");
  EXPECT_NE(DamagedPanel(), nullptr) << "nothing is granted before the video ends";
  // Paused meanwhile: the video runs on in real time.
  engine.time().SetTimeScale(0);
  // Adds up to about 2.9 seconds, just short of the end; the next 0.2 pass the 3 seconds. Time is
  // stopped, so a countdown in game time would hang here.
  Seconds(1.4);
  EXPECT_NE(StandIn(), nullptr);
  Seconds(0.2);
  EXPECT_EQ(StandIn(), nullptr);
  EXPECT_EQ(DamagedPanel(), nullptr);
  EXPECT_TRUE(Recovered());
  EXPECT_FALSE(Bus_Control::DamagePanelShown);
  engine.time().SetTimeScale(1);
}

// ---- the not-enough-cash panel, the cash labels and the click -----------------------------------

class PayTexts : public Recovery, public ::testing::WithParamInterface<const char*> {};

TEST_P(PayTexts, ThePanelSpeaksThePlayersLanguageShowsTheCashAndClosesItself) {
  ASSERT_NO_FATAL_FAILURE(Build());
  engine.device().SetSystemLanguage(GetParam());
  SetCash(2999);
  handler->showPayCanvas();
  Step();
  Object* panel = nullptr;
  for (Object* r : engine.roots())
    if (r->name() == "PayCanvas") panel = r;
  ASSERT_NE(panel, nullptr);
  // The expected texts come from the same message table and language rule, so this checks that the
  // panel shows the right message in the right language, not the wording itself.
  EXPECT_EQ(TextOf(panel->Find("Window/Title")), ChooseText(Message(CashMessage::NotEnoughCashTitle), GetParam()));
  EXPECT_EQ(TextOf(panel->Find("Window/Message")), ChooseText(Message(CashMessage::NotEnoughCashText), GetParam()));
  EXPECT_EQ(TextOf(panel->Find("Window/OK/OkLabel")), ChooseText(Message(CashMessage::Ok), GetParam()));
  EXPECT_EQ(TextOf(panel->Find("Window/CashRow/Cash")), "2999");
  Press(panel, "OK");
  Step();
  EXPECT_EQ(PayPanels(), 0);
}

INSTANTIATE_TEST_SUITE_P(Recovery, PayTexts, ::testing::Values("English", "German", "Arabic", "Japanese", "Korean"));

TEST_F(Recovery, TheCashViewFollowsTheStoredCash) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Object* label = engine.CreateObject("Cash");
  auto* text = label->AddComponent<UIText>();
  label->AddComponent<CashView>();
  // Covers zero, a number that must appear without a thousands separator, a negative one and the
  // largest 32-bit int.
  for (int cash : {0, 1234, -5, 2147483647}) {
    SetCash(cash);
    Step();
    EXPECT_EQ(text->text, std::to_string(cash));
  }
}

TEST_F(Recovery, ThePanelsButtonsClickAndOpenTheOptions) {
  ASSERT_NO_FATAL_FAILURE(Broken());
  // Compared as a difference, because other sounds may already be playing with the engine running.
  const std::size_t before = engine.module<AudioSystem>()->mixer().stats().voices;
  Press(DamagedPanel(), "MoreOptions");
  EXPECT_EQ(engine.module<AudioSystem>()->mixer().stats().voices, before + 1) << "one click";
  EXPECT_EQ(DamagedPanel()->GetComponent<AudioSource>()->clip, nullptr) << "a one-shot keeps the source's clip";
  EXPECT_TRUE(RecoveryOptions()->activeSelf());
  EXPECT_NE(DamagedPanel(), nullptr) << "the breakdown panel stays under the options";
}

TEST_F(Recovery, TheStationFillFillsThePlayersTank) {
  ASSERT_NO_FATAL_FAILURE(Build());
  // A partly filled tank, so that the fill is seen to work without a breakdown before it.
  bc->fuel = 12.5f;
  handler->FuelRefill();
  EXPECT_EQ(bc->fuel, bc->MaxFuel);
}

}  // namespace
}  // namespace ks::passtest
