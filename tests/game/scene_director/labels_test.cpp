// Every label of the two prefabs in the ten languages: the translation table has each one in
// each language, the shipped fonts draw every character, the labels follow the device
// language, and every text (labels, and the messages the code writes into the notices and
// panels) fits its box on phones and tablets without leaving the screen.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "director_fixture.h"
#include "engine/core/log.h"
#include "engine/text/arabic_shaper.h"
#include "engine/text/font_set.h"
#include "engine/text/localization.h"
#include "engine/text/utf8.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/level/level_messages.h"
#include "game/progress/my_data.h"

namespace ks::test {
namespace {

// File name tags for the charset sources, paired by index with kLanguages: entry 4 is Chinese and
// zh. Both lists must keep the same order.
const char* const kTags[] = {"en", "ru", "es", "fr", "zh", "ar", "pt", "tr", "ja", "de"};

// Goes from the device's language name through the message language to the name the localization
// table uses as its key.
std::string LocName(const char* deviceLanguage) { return LocalizationLanguageName(MessageLanguageOf(deviceLanguage)); }

std::vector<LocalizedText*> LabelsBelow(Object* root) {
  std::vector<LocalizedText*> out;
  for (Object* o : Descendants(root))
    if (auto* l = o->GetComponent<LocalizedText>()) out.push_back(l);
  return out;
}

class LabelsTest : public DirectorTest {
protected:
  // A function that returns a value cannot use ASSERT, so a missing table is only recorded here
  // and the callers stop on null themselves.
  std::shared_ptr<LocalizationTable> Table() {
    std::string error;
    auto t = engine.assets().Get<LocalizationTable>("LevelDirector", &error);
    EXPECT_NE(t, nullptr) << error;
    return t;
  }
  // The scene with the breakdown panel beside it, every screen and notice shown at once.
  Object* ShowEverything() {
    // The load comes first, so that it cannot sweep away the panel added after it. Screens that
    // exclude one another in play are all switched on, since text in an inactive object is not
    // laid out.
    Load();
    Object* panel = engine.Instantiate(*ReadPrefab("DamagedCanvas"));
    for (Object* root : {At("/SceneHandler"), panel})
      for (Object* o : Descendants(root)) o->SetActive(true);
    // Unposed: the notices' show animations start from a smaller scale.
    for (Object* root : {At("/SceneHandler"), panel})
      for (Object* o : Descendants(root)) o->SetLocalScale({1, 1, 1});
    return panel;
  }
};

TEST_F(LabelsTest, TheTableHasEveryLabelInTenLanguagesAndTheFontsDrawThem) {
  auto table = Table();
  ASSERT_TRUE(table);
  // The keys are collected from the prefabs as read, without putting them into the world. A set is
  // enough because several labels may share a key.
  std::set<std::string> used;
  for (const char* name : {"SceneHandler", "DamagedCanvas"}) {
    auto prefab = ReadPrefab(name);
    ASSERT_TRUE(prefab);
    for (LocalizedText* l : LabelsBelow(&prefab->root())) used.insert(l->key);
  }
  for (const std::string& key : used) {
    SCOPED_TRACE(key);
    auto it = table->entries.find(key);
    ASSERT_NE(it, table->entries.end()) << "no translations";
    for (const char* lang : kLanguages) {
      auto t = it->second.find(LocName(lang));
      ASSERT_NE(t, it->second.end()) << lang;
      EXPECT_FALSE(t->second.empty()) << lang;
    }
  }
  // The reverse check: an entry that no label of the two prefabs uses is reported too, so the
  // table cannot gather leftovers.
  for (const auto& [key, texts] : table->entries) EXPECT_TRUE(used.count(key)) << key << " is translated but shown nowhere";

  // The font subsetter keeps the characters of the charset sources: each text must be there.
  FontSet fonts;
  ASSERT_TRUE(fonts.LoadManifest(std::filesystem::path(KS_SOURCE_DIR) / "assets/fonts/fonts.txt"));
  for (std::size_t i = 0; i < std::size(kLanguages); ++i) {
    const std::string lang = LocName(kLanguages[i]);
    std::ifstream in(std::filesystem::path(KS_SOURCE_DIR) / "assets/text/charset_sources" /
                     Cat("level_director_ui.", kTags[i], ".txt"));
    // A text counts as covered only if it equals a whole line of the source file; being part of a
    // longer line is not enough.
    std::set<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.insert(line);
    for (const auto& [key, texts] : table->entries) {
      auto t = texts.find(lang);
      // The first loop checked only the keys in use, so an unused entry may still lack this
      // language.
      if (t == texts.end()) continue;
      EXPECT_TRUE(lines.count(t->second)) << key << " (" << lang << ") is missing from the charset sources";
      // Glyphs are looked up for the result of Lookup, not for the raw entry, because that is the
      // string a label ends up with.
      const std::string shown = table->Lookup(key, lang);
      for (char32_t c : Utf8ToU32(shown)) {
        // Spaces and control characters draw nothing, so they need no glyph.
        if (c <= 0x20) continue;
        EXPECT_TRUE(fonts.HasGlyph(c)) << key << " (" << lang << "): no glyph for U+" << std::hex << int(c);
      }
    }
  }
}

TEST_F(LabelsTest, LabelsFollowTheDeviceLanguage) {
  auto table = Table();
  ASSERT_TRUE(table);
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    // Set before the scene is loaded, so the labels have to pick the language up by themselves;
    // nothing refreshes them here.
    engine.device().SetSystemLanguage(lang);
    Object* panel = ShowEverything();
    Frames(2);
    std::vector<LocalizedText*> labels = LabelsBelow(At("/SceneHandler"));
    for (LocalizedText* l : LabelsBelow(panel)) labels.push_back(l);
    // Guards the loop below, which would pass without checking anything if the labels were not
    // found.
    ASSERT_GT(labels.size(), 40u);
    for (LocalizedText* l : labels)
      EXPECT_EQ(TextOf(&l->object()), table->Lookup(l->key, LocName(lang))) << l->object().Path();
  }
}

// The messages the code writes, by the object they go to; any text not listed keeps what the
// prefab gives it.
std::map<std::string, std::vector<std::string>> Messages(const char* lang) {
  std::vector<std::string> tasks;
  // Walks the enum by number, so it relies on the task messages lying side by side between these
  // two. A task added outside the range is not tried for fit.
  for (int m = int(LevelMessage::PickupFirstPassengers); m <= int(LevelMessage::GearDownToStop); ++m)
    tasks.push_back(ChooseText(Message(LevelMessage(m)), lang));
  std::vector<std::string> greetings, ranks;
  for (const char* t : MyData::Titles) greetings.push_back(Cat("Hello ", t, "!"));
  for (const char* r : MyData::RankNames) ranks.push_back(r);
  const std::vector<std::string> titles = {"Hello Trainee!", "Alright!", "Great!", "Nice!", "Good!",
                                           "Cool!",          "Voila!",   "Now!",   "Awesome!", "Oh!"};
  // Turns a few messages into their texts in the current language, for the notices that show one
  // of a fixed choice.
  auto rows = [lang](std::initializer_list<LevelMessage> ms) {
    std::vector<std::string> out;
    for (LevelMessage m : ms) out.push_back(ChooseText(Message(m), lang));
    return out;
  };
  const std::string p = "/SceneHandler/PopUpNotification/";
  // The paths are spelled with object names, so a renamed object is reported by the fit test as
  // having no text. The drift amounts belong together: a count of 99999 pays half, 49999.
  return {
      {p + "TaskNotification/TaskText", tasks},
      {p + "TaskNotification/Greeting", greetings},
      {p + "StageZeroGreeting/Text", {"Hello Trainee!"}},
      {p + "RatingBanner/Label", rows({LevelMessage::Excellent, LevelMessage::Great, LevelMessage::Nice})},
      {p + "RefillNotice/Label", rows({LevelMessage::FuelRefilled, LevelMessage::HealthSustained})},
      {p + "ChargeNotice/Amount", {"-1000", "-999"}},
      {p + "InstructionAssistant/TaskText", tasks},
      {p + "InstructionAssistant/Title", titles},
      {p + "DriftingUpdate/Count", {"99999"}},
      {p + "DriftGot/Amount", {"49999"}},
      {p + "NotEnoughCash/cash", {"1000"}},
      {"/SceneHandler/CompleteCanvas/CompletePanel/Rewards/CashRow/CashGot", {"25000", "1003"}},
      {"/SceneHandler/CompleteCanvas/CompletePanel/Rewards/XpRow/XPGot", {"Max XP Achieved", "-12500"}},
      {"/SceneHandler/CompleteCanvas/StageComplete/Card/RankName", ranks},
      {"/SceneHandler/PauseCanvas/TaskBox/Task", tasks},
      {"/SceneHandler/PauseCanvas/CashBox/Cash", {"9999999"}},
      {"/SceneHandler/PauseCanvas/XpBox/XP", {"15000"}},
  };
}

// Whether the object's rectangle lies on the screen.
bool OnScreen(const Object& o, Vec2 screen) {
  // An object without a frame counts as off the screen.
  std::optional<UiFrame> f = ComputeFrame(o, screen);
  if (!f) return false;
  for (int i = 0; i < 4; ++i) {
    const Vec2 c = f->ScreenCorner(i);
    // One pixel of tolerance for rounding: on a screen 2340 wide, a corner at 2340.8 passes and
    // one at 2341.5 does not.
    if (c.x < -1 || c.y < -1 || c.x > screen.x + 1 || c.y > screen.y + 1) return false;
  }
  return true;
}

// What is wrong with how `t` lays out now, or empty.
std::string Misfit(const UIText& t, Vec2 screen) {
  // The checks run from the outside in, and the first fault found is the one returned. The layout
  // read below is the one made by the last BuildGeometry, so that must have run after the text was
  // set.
  std::optional<UiFrame> f = ComputeFrame(t.object(), screen);
  if (!f) return "not under a canvas";
  if (!OnScreen(t.object(), screen)) return "its box leaves the screen";
  // Blank texts are accepted before the layout is looked at, because they may have no lines; the
  // instruction title is a single space outside English.
  if (t.text.empty() || t.text == " ") return {};
  const Vec2 px = f->PixelScale();
  // The box is converted to pixels, the unit of the layout: 300 units at a scale of 1.5 make 450
  // px, so a text 450.4 wide fits and one 451 wide does not.
  const float w = f->size.x * px.x, h = f->size.y * px.y;
  const TextLayout& l = t.lastLayout();
  if (l.missingGlyphs) return "a character has no glyph";
  if (l.lines.empty()) return "nothing was laid out";
  if (l.height > h + 0.5f || l.width > w + 0.5f)
    return Cat("needs ", l.width, "x", l.height, " px at ", t.lastPixelSize(), " px, the box is ", w, "x", h);
  return {};
}

TEST_F(LabelsTest, EveryTextFitsItsBoxInEveryLanguageOnPhonesAndTablets) {
  auto table = Table();
  ASSERT_TRUE(table);
  ShowEverything();
  std::vector<UIText*> texts = engine.FindObjectsOfType<UIText>();
  std::vector<LocalizedText*> labels = engine.FindObjectsOfType<LocalizedText>();
  ASSERT_GT(texts.size(), 60u);
  Localization* loc = engine.Find("LocalizationRoot")->GetComponent<Localization>();
  // A set, so that a misfit met again in a later round is listed once.
  std::set<std::string> failures;
  for (const Screen& screen : kScreens) {
    SetScreen(screen.pixels);
    // Images carry no text, so they are checked once per screen, outside the language loop.
    for (UIImage* image : engine.FindObjectsOfType<UIImage>())
      if (!OnScreen(image->object(), screen.pixels)) failures.insert(Cat(screen.name, ": ", image->object().Path(), " leaves the screen"));
    for (const char* lang : kLanguages) {
      loc->SetLanguage(LocName(lang));
      // Refreshed before the messages are written, so that a label's own text cannot overwrite a
      // candidate afterwards.
      for (LocalizedText* l : labels) l->Refresh();
      const auto messages = Messages(lang);
      // The values point into messages above, which therefore has to live as long as this map.
      std::map<UIText*, const std::vector<std::string>*> written;
      std::size_t rounds = 1;
      for (const auto& [path, candidates] : messages) {
        Object* o = At(path);
        UIText* t = o ? o->GetComponent<UIText>() : nullptr;
        if (!t) {
          failures.insert(path + ": no text");
          continue;
        }
        written[t] = &candidates;
        // The longest list sets the number of rounds, so every candidate is shown at least once.
        rounds = std::max(rounds, candidates.size());
      }
      for (std::size_t k = 0; k < rounds; ++k) {
        // Shorter lists start over: one with two entries shows its second in round 5, since 5 % 2
        // is 1. Many texts are thus tried in each layout pass.
        for (auto& [t, candidates] : written) t->text = (*candidates)[k % candidates->size()];
        // Lays out the texts just written; without it Misfit would judge the layout of the round
        // before.
        ui().BuildGeometry(engine);
        for (UIText* t : texts) {
          if (!t->object().activeInHierarchy()) continue;
          const std::string why = Misfit(*t, screen.pixels);
          // Stops adding text misfits at 60 to keep the report readable; the test has failed by
          // then in any case.
          if (!why.empty() && failures.size() < 60)
            failures.insert(Cat(screen.name, ", ", lang, ": ", t->object().Path(), " \"", t->text, "\": ", why));
        }
      }
    }
  }
  std::ostringstream all;
  for (const std::string& f : failures) all << "\n  " << f;
  EXPECT_TRUE(failures.empty()) << failures.size() << " misfits:" << all.str();
}

}  // namespace
}  // namespace ks::test
