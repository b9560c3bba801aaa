// Sprites: every picture the HUD and menus name loads from assets/sprites, slice borders are
// read and checked, and bad names never reach the file system.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

// Loads sprites by bare name through the engine's asset store and checks the picture, its slice
// border and the error text of a refused name. The slice-file parser and the border limit are
// tested without the fixture, on text and an image built in memory. A failed lookup or parse is
// expected to give a false result and a message.
class Sprites : public UiFixture {};

TEST_F(Sprites, EveryShippedSpriteLoads) {
  const char* names[] = {"steering_wheel", "pedal_accelerator", "pedal_brake", "gear_track_drive", "gear_track_reverse",
                         "gear_handle", "engine_on", "engine_off", "headlight_on", "headlight_off", "indicator_left_on",
                         "indicator_left_off", "indicator_right_on", "indicator_right_off", "hazard_on", "hazard_off",
                         "camera_switch", "pause", "transform_on", "transform_off", "fly_up", "fly_down", "gauge_bar_back",
                         "gauge_bar_fill", "gauge_dial", "gauge_dial_fill", "icon_fuel", "icon_speed", "face_happy",
                         "face_half", "face_unhappy", "star_gold", "star_grey", "badge_trainee", "badge_lieutenant",
                         "badge_captain", "badge_chief", "flag_en", "flag_ru", "flag_es", "flag_fr", "flag_zh", "flag_ar",
                         "flag_pt", "flag_tr", "flag_ja", "flag_de", "hand_pointer", "panel", "button", "round_button",
                         "checkmark", "slider_track", "slider_handle", "lock", "coin"};
  for (const char* n : names) {
    std::string err;
    auto s = engine.assets().Get<Sprite>(n, &err);
    // An ASSERT, because the sprite is dereferenced next; the first name that fails to load
    // therefore ends the whole test.
    ASSERT_TRUE(s) << n << ": " << err;
    EXPECT_GE(s->width(), 24) << n;
    EXPECT_EQ(s->image().channels, 4) << n;
  }
  // The border arrives with the sprite from the same Get call. The loop has already proved that
  // "panel" loads, so the result is used unchecked.
  EXPECT_EQ(engine.assets().Get<Sprite>("panel")->border().left, 20);
}

TEST_F(Sprites, NamesThatLeaveTheFolderAreRefused) {
  for (const char* n : {"../fonts/OFL", "a/b", "", "no_such_sprite"}) {
    // Declared inside the loop so that a message left by one name cannot satisfy the check for the
    // next.
    std::string err;
    EXPECT_FALSE(engine.assets().Get<Sprite>(n, &err)) << n;
    EXPECT_FALSE(err.empty()) << n;
  }
}

TEST(SliceFile, ReadsBordersAndNamesTheBadLine) {
  std::string err;
  // Covers a whole-line comment, a trailing comment and a blank line, none of which may produce an
  // entry or an error.
  auto ok = ParseSliceFile("# comment\npanel left=20 bottom=20 right=20 top=20\nbar left=12 right=12  # ends\n\n", "s.txt", err);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(ok->at("bar").right, 12);
  // Sides that a line leaves out are 0.
  EXPECT_EQ(ok->at("bar").top, 0);
  struct Case {
    const char* text;
    const char* want;
  };
  // In turn: no sides given, an unknown side, a negative size, trailing junk after the number, and
  // no number. Lines count from 1, and the second case shows that one bad line fails the whole
  // text even after a good one.
  for (const Case& c : {Case{"panel\n", "s.txt:1"}, Case{"ok left=1\npanel wide=3\n", "s.txt:2"},
                        Case{"panel left=-4\n", "left=-4"}, Case{"panel left=7x\n", "left=7x"}, Case{"panel left=\n", "s.txt:1"}}) {
    EXPECT_FALSE(ParseSliceFile(c.text, "s.txt", err)) << c.text;
    EXPECT_NE(err.find(c.want), std::string::npos) << err;
  }
}

TEST(SpriteBorders, NeverExceedThePicture) {
  // The borders ask for 30 + 30 = 60 across a width of 40 and 15 + 15 = 30 up a height of 20, so
  // both pairs must shrink until they just fill the picture.
  Sprite s(Image(40, 20), SpriteBorder{30, 15, 30, 15});
  EXPECT_EQ(s.border().left + s.border().right, 40);
  EXPECT_EQ(s.border().bottom + s.border().top, 20);
}

}  // namespace
}  // namespace ks::test
