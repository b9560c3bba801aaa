// SceneHandler, the level director: the one controller of the level scene "Level0", on the
// scene object "SceneHandler". It holds the level catalogue, publishes the values shared by
// the whole scene (statics that outlive scene loads), decides at creation which stage and
// level are played, sets the level up at start (bus, lighting by time of day, language,
// mission), talks to the player through the task notification and the instruction panel,
// pays the rewards of a finished level and moves progress on.
//
// Depends on ks_core, ks_prefs, ks_text (localization, Arabic shaping) and the saved
// progress (MyData). Every component of another subsystem (bus controller, route line, ad
// coordinator, UI texts...) is reached by class and member name (NameLink in
// engine/core/by_name.h), never by header. Never throws out of a callback: a missing object
// ends that one action with one log line.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"
#include "game/level/level_messages.h"
#include "game/level/level_records.h"

namespace ks {

class AdCalls;

class SceneHandler : public Component {
  KS_COMPONENT(SceneHandler, Component)

public:
  // ---- the catalogue and the scene's objects (assigned in the scene)
  std::vector<Levels> levels;     // stage 0; its length also fixes the replay level
  std::vector<Stages> MyStages;   // stages 1 to 7 at index stage − 1
  int FuelStageZero = 0;
  Ref<Object> PlayerBus;
  Ref<Component> MyBusControls;   // the Bus_Control of the "Player", found at start
  Ref<Component> FlyEngin;        // the EngineScript of the "Player", found at start
  Ref<Object> InstructionGroup;
  Ref<Object> InstructionPlace;
  Ref<Object> HandObject;
  Ref<Object> HeadLight;
  Ref<Object> MapInstruction;
  Ref<Object> toRoad;
  std::vector<Ref<Object>> ObjectsToShow;
  Ref<Object> Lights;             // active only at night
  Ref<Object> DirectionalLight;   // the sun: active only by day
  std::string NightSky, DaySky;   // sky material names
  Ref<Object> PumpsAndWorkshops;
  Ref<Object> AdFailed;
  Ref<Object> pauseCanvas;
  Ref<Object> LoadingBack;
  Ref<Object> LoadingBar;         // an image with a fill amount
  std::vector<std::string> Titles;
  std::string myLang;             // the device language read at start
  // The name of the director's own operation (taking a bool: the video was watched to the
  // end) that a finished rewarded video calls: "RewardAssign" or "SOSRewardAssign".
  // Operation "RewardAction" calls it.
  std::string RewardAction;
  bool LevelCompleteShown = false;
  bool InstructionPark1 = false, InstructionPark2 = false, InstructionPark3 = false;
  bool DriftStart = false;
  int DriftBonus = 0;
  std::shared_ptr<AsyncOperation> async;  // the running background scene load
  // Where the connection probe sends its GET before a rewarded video (a setting).
  std::string ConnectionProbeAddress = "https://www.example.com/";

  // ---- shared values (process-wide; they outlive scene loads)
  static int CurrentStage;
  static int CurrentLevel;
  static int CamNum;
  static std::string Task;
  static bool TwoTimesPassengersPick;
  static bool FuelRefill;
  static bool HealthRefill;
  static std::string FuelRefilledText;
  static std::string RepaiedText;
  static bool StageBoolCmp;

  SceneHandler();
  ~SceneHandler() override;

  // ---- engine moments
  void Awake() override;  // the creation routine: which stage and level
  void Start() override;  // the start routine: set the level up
  void Update() override; // the drift counter
  void OnGUI() override;  // the loading bar

  // ---- level set-up and the two message surfaces
  void RegularDriveLevel();
  void ShowSmallNotification();
  void HideSmallNotification();
  void ShowDropNotification();
  void ShowSmallInstruction(std::string Title);  // after 2 s
  void ShowSmallInstruction(std::string Title, float delayTime);
  void HideSmallInstruction();
  void ResumeTimeScale();
  void ShowMapInstruction();
  void CheckForLightInstruction();
  void OnPetrolPump();

  // ---- rewarded videos
  void ShowRewardedAd(Object* ThisButton);
  void RewardAssign(bool Result);
  void SOSRewardAssign(bool Result);
  void InternetIssue();
  // Calls the receiver named by RewardAction (the operation "RewardAction").
  void CallRewardAction(bool Result);

  // ---- completion, rewards and progression
  void LevelComplete();
  void ShowCompletePanel();
  void ShowStageComplete();
  void ShowstagecompleteADs();
  void AutoNextLevelApperOnLevelComplete();
  void LoadNextLevel();
  void LoadNextStage();
  void LoadALevel(std::string LevelName);
  void ShowRateUs();
  void RateUs();
  void DriftingStart();
  void DriftingEnded();

  // ---- localized messages: ten texts in the fixed language order (language_rule.h)
  void SetTaskPerLanguage(const std::string& English, const std::string& Russian, const std::string& Spanish,
                          const std::string& French, const std::string& Chinese, const std::string& Arabic,
                          const std::string& Portuguese, const std::string& Turkish, const std::string& Japanese,
                          const std::string& German);
  std::string GetTextPerLanguage(const std::string& English, const std::string& Russian, const std::string& Spanish,
                                 const std::string& French, const std::string& Chinese, const std::string& Arabic,
                                 const std::string& Portuguese, const std::string& Turkish,
                                 const std::string& Japanese, const std::string& German);
  void FuelRefilledTextUpdate(const std::string& English, const std::string& Russian, const std::string& Spanish,
                              const std::string& French, const std::string& Chinese, const std::string& Arabic,
                              const std::string& Portuguese, const std::string& Turkish,
                              const std::string& Japanese, const std::string& German);
  void RepairedTextUpdate(const std::string& English, const std::string& Russian, const std::string& Spanish,
                          const std::string& French, const std::string& Chinese, const std::string& Arabic,
                          const std::string& Portuguese, const std::string& Turkish, const std::string& Japanese,
                          const std::string& German);
  // The same, for a row of the director's message table.
  void SetTaskPerLanguage(LevelMessage m);
  std::string GetTextPerLanguage(LevelMessage m);

  // ---- the driving tutorial (scene_handler_tutorial.cpp). InstructionLevel and
  // HeadLightInstruction2 are its entries; every other step is reached only by a scheduled
  // call that names it.
  void InstructionLevel();
  void HeadLightInstruction();
  void CheckForHeadLight();
  void HeadLightInstruction2();
  void CheckForHeadLight2();
  void StartInstructions();
  void CheckForStart();
  void CheckForReverse();
  void CheckForAccelerator();
  void CheckForBreak();
  void CheckForDrive();
  void CheckForForward();
  void CheckForSteer();
  void CheckForPark();

  // ---- the flying tutorial arrives with its own step chain; until then the entry only logs
  // that it was reached.
  void PlaneInstruction();

  // ---- shared helpers
  // The device clock's night hours: 0 to 6 and 18 to 23.
  static bool IsNightHour(int hour);
  // The record of a level of a stage; null (logged) when the catalogue has no such entry.
  Levels* LevelRecord(int stage, int level);
  Stages* StageRecord(int stage);

private:
  // Registers the driving tutorial's steps (scene_handler_tutorial.cpp).
  static void ReflectTutorial(ClassBuilder<SceneHandler>& c);
  // The headlight step of both variants; `nextCheck` polls for the lights.
  void HeadLightStep(const char* nextCheck);
  // One row of the tutorial's step chain: poll again, or act and schedule the next check.
  void TutorialStep(std::size_t row);
  // The hand copies the pose of the anchor named `anchor` (the overlay's own first).
  void PointHand(std::string_view anchor);
  void OpenParkingSpot();
  void ShowTutorialOverlay();
  bool BusFlag(const char* field);

  Coroutine DelayedInstruction(std::string Title, float delayTime);
  Coroutine ProbeThenOfferVideo(Ref<Object> button);

  void ApplyTimeOfDay();
  void StageZeroSetUp();
  void PlaceBus(Object* bus, const Ref<Object>& start);
  // Children of "Positions" other than the level's start and destination are hidden; the
  // destination's map marker is shown and the route points at it when `markFinal`.
  void KeepOnlyLevelPositions(const Levels& R, bool markFinal);
  void SetRouteTarget(Object* target);
  void ShowMapMarker(Object* destination);
  void SetButtonWaiting(Object* button, bool waiting);
  void RestoreProbeButtons();
  void GrantExperience(const Levels& R, int stage);
  void AddCash(int amount);

  Object* PopUp();
  Object* InstructionPanel();
  Component* BusControlOf(Object* bus);
  bool Night() const;
  AdCalls Ads();
  std::string Choose(const LocalizedMessage& texts) const;

  NameLink link_{"SceneHandler"};
  // Buttons whose connection probe is still running: ShowSmallInstruction drops the probe
  // and hands them back.
  std::vector<Ref<Object>> probeButtons_;
};

}  // namespace ks
