// Typed texts: one character, then a frame and letterPause / 2, per character; restarts from
// the widget's text when enabled again; characters are whole code points; the audio source
// on the object stops when the text is out.
#include "game/world/auto_type.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/text/arabic_shaper.h"
#include "engine/text/utf8.h"
#include "engine/ui/text.h"

namespace ks {
namespace {

constexpr double kFrame = 1.0 / 60;

class AutoTypeTest : public ::testing::Test {
protected:
  AutoTypeTest() {
    engine.AddModule(std::make_unique<AudioSystem>(/*silent=*/true));
    widget = engine.CreateObject("TaskText");
    text = widget->AddComponent<UIText>();
    typer = widget->AddComponent<AutoType>();
    typer->SetEnabled(false);
  }
  // As the level director shows a notice: set the text, then enable the typewriter.
  void Show(const std::string& s) {
    text->text = s;
    typer->SetEnabled(true);
  }
  // The frame numbers at which the text grew, counting the showing as frame 0.
  std::vector<int> Growth(int frames) {
    std::vector<int> at = {0};
    std::size_t len = text->text.size();
    for (int f = 1; f <= frames; ++f) {
      engine.Frame(kFrame);
      if (text->text.size() != len) at.push_back(f);
      len = text->text.size();
    }
    return at;
  }

  Engine engine;
  Object* widget = nullptr;
  UIText* text = nullptr;
  AutoType* typer = nullptr;
};

TEST_F(AutoTypeTest, EachFurtherLetterComesOneFramePlusHalfTheLetterPauseLater) {
  Show("0123456789");
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(typer->message, "0123456789");
  const std::vector<int> at = Growth(90);
  ASSERT_EQ(at.size(), 10u);
  for (std::size_t k = 1; k < at.size(); ++k) EXPECT_EQ(at[k] - at[k - 1], 7) << "letter " << k;  // 1 frame + 0.1 s
  EXPECT_EQ(at.back(), 63) << "complete 0.9 s plus nine frames after the first letter";
  EXPECT_EQ(text->text, "0123456789");
}

TEST_F(AutoTypeTest, ALongerPauseStretchesItAndSlowMotionToo) {
  typer->letterPause = 0.5f;
  Show("abc");
  EXPECT_EQ(Growth(40), (std::vector<int>{0, 16, 32}));

  engine.time().SetTimeScale(0.5f);
  typer->letterPause = 0.2f;
  typer->SetEnabled(false);
  Show("abc");
  EXPECT_EQ(Growth(40), (std::vector<int>{0, 13, 26}));  // 0.1 game s is 12 frames at half speed
}

TEST_F(AutoTypeTest, EnablingAgainRestartsFromTheTextShownThen) {
  Show("abcdefgh");
  Growth(14);
  ASSERT_EQ(text->text, "abc");
  typer->SetEnabled(false);
  typer->SetEnabled(true);
  EXPECT_EQ(typer->message, "abc");
  EXPECT_EQ(text->text, "a");
  Growth(60);
  EXPECT_EQ(text->text, "abc") << "the first typing was stopped, not left to interleave";

  // Hidden with its object and shown with a new text.
  widget->SetActive(false);
  text->text = "xy";
  widget->SetActive(true);
  Growth(30);
  EXPECT_EQ(text->text, "xy");
}

TEST_F(AutoTypeTest, TypesWholeCharactersOfEveryScript) {
  Show("Привет 你好");
  std::vector<std::string> seen = {text->text};
  for (int f = 0; f < 120; ++f) {
    engine.Frame(kFrame);
    if (text->text != seen.back()) seen.push_back(text->text);
  }
  ASSERT_EQ(seen.size(), 9u);  // 6 + space + 2
  for (const std::string& s : seen) EXPECT_EQ(U32ToUtf8(Utf8ToU32(s)), s) << "never half a character";
  EXPECT_EQ(seen.back(), "Привет 你好");
}

// Shaped Arabic is in display order: the sentence's first letter is the string's last. Typed
// from the front, the player would read the sentence's end first.
TEST_F(AutoTypeTest, ShapedRightToLeftTextIsTypedFromItsFirstLetterOn) {
  const std::u32string shaped = Utf8ToU32(ArabicShaper::Shape("مرحبا بك"));  // "welcome"
  Show(U32ToUtf8(shaped));
  std::vector<std::u32string> seen = {Utf8ToU32(text->text)};
  for (int f = 0; f < 120; ++f) {
    engine.Frame(kFrame);
    const std::u32string now = Utf8ToU32(text->text);
    if (now != seen.back()) seen.push_back(now);
  }
  ASSERT_EQ(seen.size(), shaped.size());
  for (std::size_t k = 0; k < seen.size(); ++k)
    EXPECT_EQ(seen[k], shaped.substr(shaped.size() - k - 1)) << "step " << k << " shows the sentence's start";
}

TEST_F(AutoTypeTest, StopsTheObjectsSoundWhenDoneAndAnEmptyTextEndsAtOnce) {
  auto* source = widget->AddComponent<AudioSource>();
  ClipResult r = AudioClip::FromSamples("typing", std::vector<float>(8000, 0.1f), 1, 8000);
  ASSERT_TRUE(r);
  source->clip = std::const_pointer_cast<AudioClip>(r.clip);
  source->loop = true;

  source->Play();
  Show("ab");
  Growth(6);
  EXPECT_TRUE(source->isPlaying()) << "still typing";
  Growth(10);
  EXPECT_EQ(text->text, "ab");
  EXPECT_FALSE(source->isPlaying());

  typer->SetEnabled(false);
  source->Play();
  Show("");
  EXPECT_EQ(text->text, "");
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace ks
