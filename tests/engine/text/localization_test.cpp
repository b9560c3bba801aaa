/*
 * Runs the engine with a localization table and checks that labels show the text for the chosen
 * language. Localization holds the table and the language, LocalizedText holds a key, and the text
 * arrives in the label component on the same object when a frame runs. A second test feeds the
 * table reader malformed JSON.
 */
#include "engine/text/localization.h"

#include <gtest/gtest.h>

#include "engine/text/arabic_shaper.h"

namespace ks {

// A stand-in label: any component with a string field "text".
class FakeLabel : public Component {
  KS_COMPONENT(FakeLabel, Component)

public:
  std::string text;
};
void FakeLabel::Reflect(ClassBuilder<FakeLabel>& c) { c.Field("text", &FakeLabel::text); }
KS_DEFINE_COMPONENT(FakeLabel)

namespace {

TEST(Localization, LabelsFollowTheLanguageWithArabicShapedAndEnglishAsFallback) {
  std::string err;
  auto table = ReadLocalizationTable(R"({"Drive": {"English": "Drive", "German": "Fahren", "Arabic": "قيادة"},
                                          "Only": {"English": "English only"}})",
                                     "hud.loc.json", err);
  ASSERT_TRUE(table) << err;
  Engine e;
  auto* loc = e.CreateObject("LocalizationRoot")->AddComponent<Localization>();
  loc->table = table;
  Object* label = e.CreateObject("DriveLabel");
  auto* text = label->AddComponent<FakeLabel>();
  auto* lt = label->AddComponent<LocalizedText>();
  lt->key = "Drive";
  Object* other = e.CreateObject("OtherLabel");
  auto* otherText = other->AddComponent<FakeLabel>();
  other->AddComponent<LocalizedText>()->key = "Only";
  // The label is filled during a frame, so each check of its text has to follow one.
  e.Frame(1.0 / 60);
  EXPECT_EQ(text->text, "Drive");

  struct Case {
    const char* language;
    std::string drive;
  };
  // The table has no Turkish entry for "Drive", so that case falls back to English; the last one
  // returns to English by choice.
  const Case cases[] = {{"German", "Fahren"}, {"Arabic", ArabicShaper::Shape("قيادة")}, {"Turkish", "Drive"}, {"English", "Drive"}};
  for (const Case& c : cases) {
    loc->SetLanguage(c.language);
    e.Frame(1.0 / 60);
    EXPECT_EQ(text->text, c.drive) << c.language;
    EXPECT_EQ(otherText->text, "English only") << c.language;
  }
  EXPECT_NE(ArabicShaper::Shape("قيادة"), "قيادة");  // shaping really happened
}

TEST(Localization, BadTablesAreRefusedWithTheKeyNamed) {
  std::string err;
  EXPECT_FALSE(ReadLocalizationTable("[]", "a.loc.json", err));
  // A translation must be a string. The error names the path to the bad value, key first and then
  // language.
  EXPECT_FALSE(ReadLocalizationTable(R"({"Drive": {"English": 3}})", "a.loc.json", err));
  EXPECT_NE(err.find("Drive.English"), std::string::npos) << err;
}

}  // namespace
}  // namespace ks
