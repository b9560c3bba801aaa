// The director's operations played against the real prefabs: what the player sees of a task,
// an instruction, a completion, the notices, the buttons and the breakdown panel.
#include <optional>

#include "director_fixture.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/level/level_messages.h"
#include "game/progress/my_data.h"

namespace ks::test {
namespace {

const std::string kPopUp = "/SceneHandler/PopUpNotification";
const std::string kComplete = "/SceneHandler/CompleteCanvas";

// Expected texts come from the message table itself, so rewording a message does not break a test;
// what is checked is which message and language were picked.
std::string Chosen(LevelMessage m, const char* language) { return ChooseText(Message(m), language); }

std::string DumpLog() {
  std::string s;
  for (const Log::Line& l : Log::Lines()) s += l.text + "\n";
  return s;
}

// Stops at the first error line. The line's text is reported here, because the caller's
// EXPECT_TRUE could only say that the result was false.
bool NoErrorsLogged() {
  for (const Log::Line& l : Log::Lines())
    if (l.level == LogLevel::Error) {
      ADD_FAILURE() << "logged: " << l.text;
      return false;
    }
  return true;
}

TEST_F(DirectorTest, ATaskMessageIsTypedIntoTheTaskNotificationInTheDeviceLanguage) {
  PlayerPrefs::SetInt("CurrentStage", 1);
  engine.device().SetSystemLanguage("Chinese");
  Load();
  ASSERT_TRUE(ActiveAt(kPopUp + "/#0"));
  EXPECT_EQ(TextAt(kPopUp + "/#0/#1"), "Hello Lieutenant!");
  // Six seconds let the typing run to its end; only then can the notice equal the whole task text.
  RunGameSeconds(6);
  EXPECT_EQ(SceneHandler::Task, Chosen(LevelMessage::PickupPassengers, "Chinese"));
  EXPECT_EQ(TextAt(kPopUp + "/#0/#2"), SceneHandler::Task);

  // The player may put it away; the next task brings it back, typed from the start.
  Press(kPopUp + "/#0/Close");
  EXPECT_FALSE(ActiveAt(kPopUp + "/#0"));
  director()->ShowDropNotification();
  EXPECT_TRUE(ActiveAt(kPopUp + "/#0"));
  // Two frames in, the text must still be shorter than the message, which shows that typing began
  // again. Both sizes are in bytes, so Chinese characters of several bytes do not upset the
  // comparison.
  Frames(2);
  EXPECT_LT(TextAt(kPopUp + "/#0/#2").size(), Chosen(LevelMessage::DropPassengers, "Chinese").size());
  RunGameSeconds(6);
  EXPECT_EQ(TextAt(kPopUp + "/#0/#2"), Chosen(LevelMessage::DropPassengers, "Chinese"));
  EXPECT_TRUE(NoErrorsLogged());
}

TEST_F(DirectorTest, TheTrainersInstructionShowsAndItsButtonResumesPlay) {
  struct Case {
    const char* language;
    const char* title;  // the title line is English only
  };
  // The message follows the language but the title does not: outside English the title line is
  // expected to hold a single space, not an empty string.
  for (const Case c : {Case{"English", "Great!"}, Case{"German", " "}, Case{"Arabic", " "}}) {
    SCOPED_TRACE(c.language);
    // Written again for every case, before the load, so that each language starts from the same
    // stored progress.
    PlayerPrefs::SetInt("CurrentStage", 0);
    PlayerPrefs::SetInt("CurrentLevel", 1);
    PlayerPrefs::SetInt("Time", 1);
    engine.device().SetSystemLanguage(c.language);
    Load();
    director()->SetTaskPerLanguage(LevelMessage::ShiftToReverse);
    director()->ShowSmallInstruction("Great!");
    RunGameSeconds(2.1);
    ASSERT_TRUE(ActiveAt(kPopUp + "/InstructionAssistant"));
    // The game is slowed, not stopped, while the instruction is up; the OK button below has to
    // bring the scale back to 1.
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.08f);
    EXPECT_EQ(TextAt(kPopUp + "/InstructionAssistant/#2"), c.title);
    RunGameSeconds(6);
    EXPECT_EQ(TextAt(kPopUp + "/InstructionAssistant/#1"), Chosen(LevelMessage::ShiftToReverse, c.language));
    Press(kPopUp + "/InstructionAssistant/OK");
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1);
    EXPECT_FALSE(ActiveAt(kPopUp + "/InstructionAssistant"));
  }
}

// A level's end: the rating, the stage banner, the panel with the button the progress calls
// for, and the rewards written into it.
struct Completion {
  const char* what;
  // The progress stored before the load. A stage above the stored maximum counts as finished for
  // the first time; stage 2 under a driving maximum of 3 is a replay.
  int stage, storedLevel, maxDriving, maxFlying, stageZeroLevels;
  // Both times count in seconds from the call of LevelComplete, not from each other.
  double bannerAt;  // < 0: no stage banner
  double panelAt;   // < 0: no panel, the next level loads by itself
  bool nextLevel, nextStage;
  const char* rank;  // the banner's rank title
  // Compared as text, because the XP row shows either a number or a sentence.
  std::string cash, xp;
};

TEST_F(DirectorTest, ACompletionShowsThePanelWithTheRightButtonAndRewards) {
  // The cash names the level that was paid: stage 5 at stored level 3 gives 1000 + 50 + 3 = 1053.
  // The replay stores level 0 but has a stage-0 list of four, which makes it level 3, hence 1023.
  const Completion cases[] = {
      {"stage 0 finished for the first time", 0, 3, 0, 0, 5, 2, 7, false, true, "LIEUTENENT", "1003", "Max XP Achieved"},
      {"stage 5 finished for the first time", 5, 3, 4, 1, 5, 2, 7, false, true, "FLYING CAPTAIN", "1053", "300"},
      {"stage 2 replayed at level 3", 2, 0, 3, 0, 4, -1, 3, true, false, "", "1023", "Max XP Achieved"},
      {"a middle level", 1, 1, 0, 0, 5, -1, -1, false, false, "", "", ""},
  };
  for (const Completion& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases leave progress behind, and a stored maximum would turn a first completion into
    // a replay.
    prefs->DeleteAll();
    PlayerPrefs::SetInt("CurrentStage", c.stage);
    MyData::SetCurrentLevel(c.stage, c.storedLevel);
    PlayerPrefs::SetInt("CurrentMaximumStage", c.maxDriving);
    PlayerPrefs::SetInt("CurrentMaximumStageFlying", c.maxFlying);
    // Has to be set before Load, since the scene is written from config during the load.
    config.stageZeroLevels = c.stageZeroLevels;
    Load();
    bus()->fuel = 95;
    const int loadsBefore = loads;
    const double start = engine.time().timeExact();
    director()->LevelComplete();
    Frames(1);
    ASSERT_TRUE(ActiveAt(kPopUp + "/#2"));
    EXPECT_EQ(TextAt(kPopUp + "/#2/Label"), "Excellent");

    if (c.bannerAt >= 0) {
      // Waits until a moment measured from start, less what has already run. With the banner at 2
      // and the panel at 7, this runs on to 2.1 s and the later wait covers the remaining 5 s to
      // 7.1.
      RunGameSeconds(c.bannerAt + 0.1 - (engine.time().timeExact() - start));
      ASSERT_TRUE(ActiveAt(kComplete + "/#1"));
      EXPECT_EQ(TextAt(kComplete + "/#1/Card/RankName"), c.rank);
    }
    // A middle level shows no panel, so the case ends once exactly one more load has been counted;
    // the panel checks below do not apply to it.
    if (c.panelAt < 0) {
      RunGameSeconds(4.2 - (engine.time().timeExact() - start));
      EXPECT_EQ(loads, loadsBefore + 1) << "the next level loads by itself";
      continue;
    }
    RunGameSeconds(c.panelAt + 0.1 - (engine.time().timeExact() - start));
    ASSERT_TRUE(ActiveAt(kComplete + "/#0")) << DumpLog();
    EXPECT_FALSE(ActiveAt(kComplete + "/#1")) << "the stage banner has gone before the panel";
    EXPECT_FALSE(ActiveAt(kPopUp + "/#2")) << "the rating has gone before the panel";
    EXPECT_EQ(ActiveAt(kComplete + "/#0/#2/NextLevel"), c.nextLevel);
    EXPECT_EQ(ActiveAt(kComplete + "/#0/#2/NextStage"), c.nextStage);
    EXPECT_EQ(TextOf(engine.Find("CashGot")), c.cash);
    EXPECT_EQ(TextOf(engine.Find("XPGot")), c.xp);
    EXPECT_EQ(loads, loadsBefore) << "the panel waits for the player";
  }
}

TEST_F(DirectorTest, TheCompletionButtonsLoadTheNextLevelBehindTheLoadingScreen) {
  struct Case {
    const char* button;
    int stageAfter;
  };
  // Nothing here resets the stored stage between the cases, so their order matters: NextLevel
  // leaves stage 0, and NextStage then moves from 0 to 1.
  for (const Case c : {Case{"NextLevel", 0}, Case{"NextStage", 1}}) {
    SCOPED_TRACE(c.button);
    Load();
    // The state a completion would leave is set by hand, which spares the test the timed sequence
    // of LevelComplete. One of the two buttons is shown, as on the real panel.
    SceneHandler::StageBoolCmp = true;
    At(kComplete + "/#0")->SetActive(true);
    At(kComplete + "/#0/#2/NextLevel")->SetActive(std::string(c.button) == "NextLevel");
    At(kComplete + "/#0/#2/NextStage")->SetActive(std::string(c.button) == "NextStage");
    // Slowed on purpose beforehand, so that the scale of 1 after the press proves that the
    // button's handler restored it.
    engine.time().SetTimeScale(0.08f);
    const int loadsBefore = loads;
    Press(kComplete + "/#0/#2/" + c.button);
    EXPECT_TRUE(ActiveAt("/SceneHandler/LoadingBack"));
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentStage"), c.stageAfter);
    // The bar follows the load until the level scene replaces this one.
    std::optional<float> seen;
    // The director is fetched anew each frame because the load replaces the scene that holds it.
    // The 600 frames bound the wait if no load comes. Only the fact that a fill amount was read is
    // checked, not its value.
    for (int i = 0; i < 600 && loads == loadsBefore; ++i) {
      if (SceneHandler* h = director(); h && h->async)
        if (auto* bar = h->LoadingBar.get()) seen = bar->GetComponent<UIImage>()->fillAmount();
      Frames(1);
    }
    EXPECT_EQ(loads, loadsBefore + 1);
    EXPECT_TRUE(seen.has_value()) << "the loading bar was never drawn";
  }
}

TEST_F(DirectorTest, NoticesHideThemselvesAndShowAgainWhole) {
  Load();
  const char* selfHiding[] = {"#1", "#2", "#3", "#4", "DriftGot", "XpGot", "#12"};
  for (const char* n : selfHiding) {
    SCOPED_TRACE(n);
    Object* notice = At(kPopUp + "/" + n);
    notice->SetActive(true);
    // Longer than any of these notices stays up, so each must have switched itself off by now.
    RunGameSeconds(3.6);
    EXPECT_FALSE(notice->activeSelf());
    notice->SetActive(true);
    // The second show is looked at halfway, after its entry and before its exit. A scale left over
    // from the first exit would show up here.
    RunGameSeconds(0.5);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_FLOAT_EQ(notice->localScale().x, 1) << "shown again at full size after its exit";
    RunGameSeconds(3.6);
  }
  // Switched by their owners only: the bus's low-fuel check, the flight engine, the drift.
  for (const char* n : {"#6", "LowHeightAlert", "DriftingUpdate"}) {
    At(kPopUp + "/" + n)->SetActive(true);
    // Well beyond the 3.6 s that suffice for the notices above, so one that hides itself by
    // mistake is caught.
    RunGameSeconds(5);
    EXPECT_TRUE(ActiveAt(kPopUp + "/" + n)) << n;
  }
  EXPECT_TRUE(NoErrorsLogged());
}

TEST_F(DirectorTest, DriftCounterAndBonus) {
  Load();
  director()->DriftingStart();
  Frames(7);
  EXPECT_TRUE(ActiveAt(kPopUp + "/DriftingUpdate"));
  EXPECT_EQ(TextAt(kPopUp + "/DriftingUpdate/#0"), std::to_string(director()->DriftBonus));
  // Read before DriftingEnded, so that nothing the call does to the counter can change the
  // expected value. The division drops the remainder: a counter of 7 pays 3.
  const int bonus = director()->DriftBonus / 2;
  director()->DriftingEnded();
  EXPECT_FALSE(ActiveAt(kPopUp + "/DriftingUpdate"));
  EXPECT_TRUE(ActiveAt(kPopUp + "/DriftGot"));
  EXPECT_EQ(TextAt(kPopUp + "/DriftGot/#0"), std::to_string(bonus));
  RunGameSeconds(2.1);
  EXPECT_FALSE(ActiveAt(kPopUp + "/DriftGot"));
}

TEST_F(DirectorTest, TheRatePromptOpensTheStoreOrWaits) {
  for (const char* button : {"RateButton", "LaterButton"}) {
    SCOPED_TRACE(button);
    // Without this the Rated flag stored by the first button would still be there when the second
    // is tried.
    prefs->DeleteAll();
    platform->opened.clear();
    PlayerPrefs::SetInt("CurrentStage", 0);
    PlayerPrefs::SetInt("CurrentLevel", 2);
    Load();
    RunGameSeconds(1.1);
    ASSERT_TRUE(ActiveAt(kComplete + "/RateUsPanel"));
    Press(kComplete + "/RateUsPanel/Card/" + button);
    EXPECT_FALSE(ActiveAt(kComplete + "/RateUsPanel"));
    // Rating stores the flag and opens one page; putting it off does neither, though both close
    // the panel.
    const bool rated = std::string(button) == "RateButton";
    EXPECT_EQ(PlayerPrefs::GetInt("Rated"), rated ? 1 : 0);
    EXPECT_EQ(platform->opened.size(), rated ? 1u : 0u);
  }
}

TEST_F(DirectorTest, TheVideoFailedPanelShowsAndCloses) {
  Load();
  // Called directly with a failed result, so neither the connection probe nor the ad fake takes
  // part.
  director()->RewardAssign(false);
  ASSERT_TRUE(ActiveAt("/SceneHandler/AdFailed"));
  Press("/SceneHandler/AdFailed/Card/OK");
  EXPECT_FALSE(ActiveAt("/SceneHandler/AdFailed"));
}

// The breakdown panel's messages as the bus picks them, and its video button through the
// director's connection check and the recovery reward.
TEST_F(DirectorTest, TheBreakdownPanelSaysWhyAndItsVideoRecoversTheBus) {
  engine.device().SetSystemLanguage("Russian");
  Load();
  Object* panel = engine.Instantiate(*ReadPrefab("DamagedCanvas"));
  Frames(1);
  // The messages are reached by child index, with the empty tank at 0 and the wreck at 1, so
  // reordering them in the prefab changes which one is shown.
  Object* messages = panel->GetChild(1)->GetChild(0);
  ASSERT_GE(messages->childCount(), 2u);
  struct Says {
    std::size_t index;
    const char* title;
  };
  for (const Says s : {Says{0, "Топливо закончилось!"}, Says{1, "Автобус разбит!"}}) {
    Object* m = messages->GetChild(s.index);
    m->SetActive(true);
    Frames(1);
    EXPECT_EQ(TextOf(m->Find("Title")), s.title) << s.index;
    m->SetActive(false);
  }

  Object* video = panel->Find("Panel/Buttons/WatchVideo");
  ASSERT_NE(video, nullptr);
  // Without a connection the panel stays and the failure notice shows.
  director()->ShowRewardedAd(video);
  // The button is locked and its bar shown as soon as the request is made, before the probe has an
  // answer; a second tap cannot start another request meanwhile.
  EXPECT_TRUE(video->Find("LoadingBar")->activeInHierarchy());
  EXPECT_FALSE(video->GetComponent<Button>()->interactable());
  // The fake probe answers when told to. The frames after it give the director time to act on the
  // answer.
  platform->FinishProbe(false);
  Frames(2);
  EXPECT_FALSE(video->Find("LoadingBar")->activeSelf());
  EXPECT_TRUE(video->GetComponent<Button>()->interactable());
  EXPECT_TRUE(ActiveAt("/SceneHandler/AdFailed"));

  // With one, a finished video removes the panel and recovers the bus.
  director()->RewardAction = "SOSRewardAssign";
  director()->ShowRewardedAd(video);
  platform->FinishProbe(true);
  Frames(2);
  ASSERT_NE(fake::AdManager::instance.get(), nullptr);
  fake::AdManager::instance->FinishVideo(true);
  Frames(1);
  // The panel is gone from here on, so the panel and video pointers must not be used any more.
  EXPECT_EQ(engine.FindWithTag("DamagedCanvas"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<fake::GeneralGameHandler>()->renewed, 1);
}

}  // namespace
}  // namespace ks::test
