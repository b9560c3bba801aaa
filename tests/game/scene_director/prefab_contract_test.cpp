// The objects the level code finds by index or name are where it looks, carry what it uses,
// and the canvases stack so that each screen is on top where the flows need it.
#include "director_fixture.h"
#include "engine/text/localization.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"

namespace ks::test {
namespace {

bool Has(Object* o, const char* cls) { return o && o->GetComponent(cls); }

// The first object on or below `o` with a Text, depth first (what the code's "text among its
// descendants" writes).
Object* FirstTextBelow(Object* o) {
  for (Object* d : Descendants(o))
    if (Has(d, "Text")) return d;
  return nullptr;
}

TEST_F(DirectorTest, BothPrefabsReadWithTheirRootComponents) {
  auto director = ReadPrefab("SceneHandler");
  auto damaged = ReadPrefab("DamagedCanvas");
  ASSERT_TRUE(director && damaged);
  const Object& d = director->root();
  EXPECT_EQ(d.name(), "SceneHandler");
  for (const char* cls : {"SceneHandler", "SoundManager", "AudioSource"}) EXPECT_TRUE(d.GetComponent(cls)) << cls;
  const Object& p = damaged->root();
  EXPECT_EQ(p.tag(), "DamagedCanvas");
  // Created at the scene's root by the bus, so it must be a canvas of its own.
  EXPECT_TRUE(p.GetComponent("Canvas"));
}

// What the code finds, by its path in the scene, and what it does there. Every text the code
// writes must be free of a localized label, which would overwrite the message whenever the
// language is applied.
struct Found {
  const char* path;
  enum What { Exists, TextOn, TextBelow, Typed } what;
};

TEST_F(DirectorTest, EveryIndexAndNameTheCodeUsesResolves) {
  Load();
  // Found with engine().Find, which sees active objects only.
  for (const char* name : {"PopUpNotification", "CompleteCanvas", "LocalizationRoot"})
    EXPECT_NE(engine.Find(name), nullptr) << name << " must be active from the start";
  EXPECT_NE(engine.Find("LocalizationRoot")->GetComponent<Localization>(), nullptr);

  const Found rows[] = {
      {"/SceneHandler/PopUpNotification/#0/#1", Found::TextOn},     // task notification greeting
      {"/SceneHandler/PopUpNotification/#0/#2", Found::Typed},      // task text, typed out
      {"/SceneHandler/PopUpNotification/#1/#1", Found::TextOn},     // stage-0 greeting
      {"/SceneHandler/PopUpNotification/#2", Found::TextBelow},     // rating banner
      {"/SceneHandler/PopUpNotification/#3", Found::TextBelow},     // refill / repair confirmation
      {"/SceneHandler/PopUpNotification/#4", Found::TextBelow},     // charge notice
      {"/SceneHandler/PopUpNotification/#5", Found::Exists},        // recovery options
      {"/SceneHandler/PopUpNotification/#6", Found::Exists},        // low-fuel warning
      {"/SceneHandler/PopUpNotification/#12/cash", Found::TextOn},  // not enough cash: the price
      {"/SceneHandler/PopUpNotification/InstructionAssistant/#1", Found::Typed},
      {"/SceneHandler/PopUpNotification/InstructionAssistant/#2", Found::TextOn},
      {"/SceneHandler/PopUpNotification/DriftingUpdate/#0", Found::TextOn},
      {"/SceneHandler/PopUpNotification/DriftGot/#0", Found::TextOn},
      {"/SceneHandler/PopUpNotification/XpGot", Found::Exists},
      {"/SceneHandler/PopUpNotification/LowHeightAlert", Found::Exists},
      {"/SceneHandler/CompleteCanvas/#0/#2/NextLevel", Found::Exists},
      {"/SceneHandler/CompleteCanvas/#0/#2/NextStage", Found::Exists},
      {"/SceneHandler/CompleteCanvas/#1", Found::Exists},  // stage-complete banner
      {"/SceneHandler/CompleteCanvas/RateUsPanel", Found::Exists},
  };
  for (const Found& r : rows) {
    SCOPED_TRACE(r.path);
    Object* o = engine.FindPath(r.path);
    ASSERT_NE(o, nullptr);
    Object* text = r.what == Found::TextBelow ? FirstTextBelow(o) : o;
    if (r.what != Found::Exists) {
      ASSERT_TRUE(Has(text, "Text"));
      EXPECT_FALSE(Has(text, "LocalizedText")) << "a localized label would overwrite the message written here";
    }
    if (r.what == Found::Typed) {
      ASSERT_TRUE(Has(o, "AutoType"));
      // Off until the director switches it on with the text in place.
      EXPECT_FALSE(o->GetComponent("AutoType")->enabled());
    }
  }
  // The named notices are children of the notice layer, as the code looks for them.
  Object* popup = engine.Find("PopUpNotification");
  for (const char* name : {"InstructionAssistant", "DriftingUpdate", "DriftGot", "XpGot", "LowHeightAlert"})
    EXPECT_EQ(popup->Find(name) ? popup->Find(name)->parent() : nullptr, popup) << name;
  EXPECT_GE(popup->childCount(), 13u);
  // The stage banner names the rank it shows through these two.
  Object* banner = At("/SceneHandler/CompleteCanvas/#1");
  ASSERT_TRUE(Has(banner, "StagePromotion"));
  // The completion texts are found by name among all active objects: exactly one of each.
  for (const char* name : {"CashGot", "XPGot"}) {
    int n = 0;
    for (Object* o : Descendants(At("/SceneHandler")))
      if (o->name() == name) ++n;
    EXPECT_EQ(n, 1) << name;
  }
}

TEST_F(DirectorTest, TheDirectorsOwnFieldsPointIntoThePrefab) {
  Load();
  SceneHandler* h = director();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->pauseCanvas.get(), At("/SceneHandler/PauseCanvas"));
  EXPECT_EQ(h->AdFailed.get(), At("/SceneHandler/AdFailed"));
  EXPECT_EQ(h->LoadingBack.get(), At("/SceneHandler/LoadingBack"));
  Object* bar = h->LoadingBar.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsChildOf(h->LoadingBack.get()));
  auto* image = bar->GetComponent<UIImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageType, ImageType::Filled);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0);
  // Screens that open on demand start closed; the notice layer and the canvases stay on.
  for (const char* path : {"/SceneHandler/PauseCanvas", "/SceneHandler/AdFailed", "/SceneHandler/LoadingBack",
                           "/SceneHandler/CompleteCanvas/#0", "/SceneHandler/CompleteCanvas/#1",
                           "/SceneHandler/CompleteCanvas/RateUsPanel", "/SceneHandler/PopUpNotification/#0",
                           "/SceneHandler/PopUpNotification/#2", "/SceneHandler/PopUpNotification/#5",
                           "/SceneHandler/PopUpNotification/#6", "/SceneHandler/PopUpNotification/InstructionAssistant"})
    EXPECT_FALSE(At(path)->activeSelf()) << path;
}

// The object a tap at the centre of `target` lands on, with the screens of `open` shown.
class StackingTest : public DirectorTest {
protected:
  Object* damaged = nullptr;
  void SetUp() override {
    Load();
    damaged = engine.Instantiate(*ReadPrefab("DamagedCanvas"));
    damaged->GetChild(1)->GetChild(0)->GetChild(0)->SetActive(true);
    Frames(1);
  }
  Object* TapAt(Object* target) {
    auto p = ui().ScreenCenterOf(*target);
    EXPECT_TRUE(p.has_value());
    return p ? ui().Raycast(engine, *p) : nullptr;
  }
  static bool Under(Object* hit, Object* ancestor) { return hit && (hit == ancestor || hit->IsChildOf(ancestor)); }
  // An element's screen rectangle: its lowest and highest corner.
  static std::pair<Vec2, Vec2> Box(const UiFrame& f) {
    Vec2 lo = f.ScreenCorner(0), hi = f.ScreenCorner(0);
    for (int i = 1; i < 4; ++i) {
      lo = glm::min(lo, f.ScreenCorner(i));
      hi = glm::max(hi, f.ScreenCorner(i));
    }
    return {lo, hi};
  }
};

TEST_F(StackingTest, EachScreenIsOnTopWhereItsFlowOpensIt) {
  struct Case {
    const char* what;
    std::vector<const char*> open;  // scene paths activated, in order
    const char* tap;                // where the player taps
    const char* on = nullptr;       // what must receive it (null: the control tapped)
  };
  const Case cases[] = {
      // Roadside help opens over the breakdown panel and over the pause screen.
      {"options over breakdown", {"/SceneHandler/PopUpNotification/#5"}, "/SceneHandler/PopUpNotification/#5/Card/CloseButton"},
      {"options over pause", {"/SceneHandler/PauseCanvas", "/SceneHandler/PopUpNotification/#5"},
       "/SceneHandler/PopUpNotification/#5/Card/ServiceButton"},
      // A video asked for from any of them can fail over all of them.
      {"video failed over all", {"/SceneHandler/PauseCanvas", "/SceneHandler/PopUpNotification/#5", "/SceneHandler/AdFailed"},
       "/SceneHandler/AdFailed/Card/OK"},
      // The pause screen covers the breakdown panel.
      {"pause over breakdown", {"/SceneHandler/PauseCanvas"}, "/SceneHandler/PauseCanvas/Buttons/Resume"},
      // The completion panel covers the breakdown panel (a level can end while it is up).
      {"completion over breakdown", {"/SceneHandler/CompleteCanvas/#0"}, "/SceneHandler/CompleteCanvas/#0/#2/NextLevel"},
      {"rate prompt over completion", {"/SceneHandler/CompleteCanvas/#0", "/SceneHandler/CompleteCanvas/RateUsPanel"},
       "/SceneHandler/CompleteCanvas/RateUsPanel/Card/RateButton"},
      // The task notice stays up for the whole level; the completion panel covers it.
      {"completion over the task notice", {"/SceneHandler/PopUpNotification/#0", "/SceneHandler/CompleteCanvas/#0"},
       "/SceneHandler/PopUpNotification/#0/Close", "/SceneHandler/CompleteCanvas/#0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* p : c.open) At(p)->SetActive(true);
    Frames(1);
    Object* hit = TapAt(At(c.tap));
    EXPECT_TRUE(Under(hit, At(c.on ? c.on : c.tap))) << "the tap landed on " << (hit ? hit->Path() : std::string("nothing"));
    for (const char* p : c.open) At(p)->SetActive(false);
  }
}

TEST_F(StackingTest, TheLoadingScreenCoversEverything) {
  for (const char* p : {"/SceneHandler/PauseCanvas", "/SceneHandler/AdFailed", "/SceneHandler/CompleteCanvas/#0",
                        "/SceneHandler/PopUpNotification/#5", "/SceneHandler/LoadingBack"})
    At(p)->SetActive(true);
  Frames(1);
  for (const char* p : {"/SceneHandler/AdFailed/Card/OK", "/SceneHandler/PauseCanvas/Buttons/Resume",
                        "/SceneHandler/PopUpNotification/#5/Card/CloseButton"})
    EXPECT_TRUE(Under(TapAt(At(p)), At("/SceneHandler/LoadingBack"))) << p;
}

TEST_F(StackingTest, NoticesLetTapsThroughExceptTheirOwnButtons) {
  engine.Destroy(damaged);
  Frames(1);
  for (const char* p : {"/SceneHandler/PopUpNotification/#0", "/SceneHandler/PopUpNotification/#2",
                        "/SceneHandler/PopUpNotification/#3", "/SceneHandler/PopUpNotification/#6",
                        "/SceneHandler/PopUpNotification/InstructionAssistant", "/SceneHandler/PopUpNotification/DriftGot",
                        "/SceneHandler/PopUpNotification/LowHeightAlert", "/SceneHandler/PopUpNotification/#12",
                        "/SceneHandler/CompleteCanvas/#1"}) {
    At(p)->SetActive(true);
    Frames(1);
    Object* hit = TapAt(At(p));
    EXPECT_EQ(hit, nullptr) << p << " takes taps meant for the HUD (" << (hit ? hit->Path() : "") << ")";
    At(p)->SetActive(false);
  }
  At("/SceneHandler/PopUpNotification/#0")->SetActive(true);
  Frames(1);
  Object* close = At("/SceneHandler/PopUpNotification/#0/Close");
  EXPECT_TRUE(Under(TapAt(close), close));
}

// The task notice stays up over the pause screen and the breakdown panel (the notice layer
// sorts above both, since roadside help opens over them): nothing of theirs may lie under it
// but the pause screen's own copy of the task.
TEST_F(StackingTest, TheTaskNoticeCoversNothingOfThePauseScreenOrTheBreakdownPanel) {
  At("/SceneHandler/PauseCanvas")->SetActive(true);
  At("/SceneHandler/PopUpNotification/#0")->SetActive(true);
  damaged->GetChild(1)->GetChild(0)->GetChild(1)->SetActive(true);
  Object* copy = At("/SceneHandler/PauseCanvas/TaskBox");
  for (const Screen& s : kScreens) {
    SetScreen(s.pixels);
    auto [nlo, nhi] = Box(*ComputeFrame(*At("/SceneHandler/PopUpNotification/#0"), s.pixels));
    for (Object* root : {At("/SceneHandler/PauseCanvas"), damaged})
      for (Object* o : Descendants(root)) {
        if (o == copy || o->IsChildOf(copy) || !o->activeInHierarchy()) continue;
        if (!o->GetComponent("Text") && !o->GetComponent("Button")) continue;
        auto [lo, hi] = Box(*ComputeFrame(*o, s.pixels));
        const bool overlap = lo.x < nhi.x && nlo.x < hi.x && lo.y < nhi.y && nlo.y < hi.y;
        EXPECT_FALSE(overlap) << s.name << ": " << o->Path() << " lies under the task notice";
      }
  }
}

// A station's card comes up while the task notice and the low-fuel warning are still shown,
// and the charge, refill and experience notices come up over it: on every screen they stack
// in one column without covering one another, and all of it stays on the screen.
TEST_F(StackingTest, AStationsCardShowsBetweenTheNoticesThatComeWithIt) {
  engine.Destroy(damaged);
  const char* const above[] = {"/SceneHandler/PopUpNotification/#0", "/SceneHandler/PopUpNotification/#6"};
  const char* const below[] = {"/SceneHandler/PopUpNotification/#3", "/SceneHandler/PopUpNotification/#4",
                               "/SceneHandler/PopUpNotification/XpGot"};
  for (const char* station : {"FuelCanvas", "HealthCanvas"}) {
    Object* canvas = engine.Instantiate(*ReadPrefab(station));
    Frames(1);
    Object* card = canvas->Find("Anim/Card");
    ASSERT_NE(card, nullptr) << station;
    for (const Screen& s : kScreens) {
      SCOPED_TRACE(testing::Message() << station << " on " << s.name);
      SetScreen(s.pixels);
      auto [clo, chi] = Box(*ComputeFrame(*card, s.pixels));
      for (const char* p : above) {
        auto [lo, hi] = Box(*ComputeFrame(*At(p), s.pixels));
        EXPECT_GE(lo.y, chi.y) << p << " reaches into the card";  // screen y grows upwards
      }
      for (const char* p : below) {
        auto [lo, hi] = Box(*ComputeFrame(*At(p), s.pixels));
        EXPECT_LE(hi.y, clo.y) << p << " covers the card";
        EXPECT_GE(lo.y, 0) << p << " runs off the screen";
      }
    }
    engine.Destroy(canvas);
    Frames(1);
  }
}

TEST_F(StackingTest, TheBreakdownPanelBlocksTheHudBehindIt) {
  // A tap anywhere on the screen lands on the panel, not on the driving controls.
  Object* hit = ui().Raycast(engine, {40, 40});
  EXPECT_TRUE(Under(hit, damaged)) << (hit ? hit->Path() : "nothing");
}

}  // namespace
}  // namespace ks::test
