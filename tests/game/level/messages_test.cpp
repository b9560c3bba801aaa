// Localized messages: the language rule, Arabic shaping, which language each operation
// reads, and the message table's completeness.
#include "engine/text/arabic_shaper.h"
#include "game/level/level_messages.h"
#include "game/progress/my_data.h"
#include "level_fixture.h"

namespace ks::test {
namespace {

class MessagesTest : public LevelTest {};

struct TaskCase {
  const char* device;
  // A string rather than a literal, because the expected Arabic text is computed by the shaper.
  std::string want;
};

// Covers a device name with its own column, a Chinese variant that shares one, and Korean, which
// has no column and falls back to English.
TEST_F(MessagesTest, StageZeroPickupTaskIsInTheDeviceLanguage) {
  const TaskCase cases[] = {
      {"English", "Pickup the Passengers from the nearby Bus Stop"},
      {"German", "Hol die Fahrgäste an der nahen Bushaltestelle ab"},
      {"French", "Prenez les passagers à l'arrêt de bus le plus proche"},
      {"ChineseTraditional", "到附近的公交车站接乘客"},
      {"Japanese", "近くのバス停で乗客を乗せてください"},
      {"Korean", "Pickup the Passengers from the nearby Bus Stop"},
      {"Arabic", ArabicShaper::Shape("اصطحب الركاب من محطة الحافلات القريبة")},
  };
  // Stage 0 level 2 is the stage-zero level whose record has a pick-up stop.
  MyData::SetCurrentLevel(0, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // The language is set before the load because the start routine chooses the task text; each
    // case therefore needs a fresh load.
    engine.device().SetSystemLanguage(c.device);
    Load();
    EXPECT_EQ(SceneHandler::Task, c.want);
    EXPECT_EQ(TextAt("/PopUpNotification/#0/#2"), c.want);
  }
}

TEST_F(MessagesTest, ArabicIsShapedIntoPresentationFormsForEveryStoredMessage) {
  engine.device().SetSystemLanguage("Arabic");
  MyData::SetCurrentLevel(0, 3);
  Load();
  // The text in logical order, as it would be typed. The inequality below matters: if shaping
  // returned its input unchanged, the equality after it would prove nothing.
  const std::string logicalTask = "خزان الوقود يوشك أن يفرغ. اذهب إلى محطة الوقود القريبة لملء الخزان";
  EXPECT_NE(SceneHandler::Task, logicalTask);
  EXPECT_EQ(SceneHandler::Task, ArabicShaper::Shape(logicalTask));
  EXPECT_EQ(SceneHandler::FuelRefilledText, ArabicShaper::Shape("الوقود المعاد تعبئته"));
  EXPECT_EQ(SceneHandler::RepaiedText, ArabicShaper::Shape("تمت استعادة الصحة"));
  EXPECT_EQ(director()->GetTextPerLanguage(LevelMessage::Great), ArabicShaper::Shape("رائع"));
}

// The two texts are static and outlive a scene, so each load has to overwrite what the previous
// case stored.
TEST_F(MessagesTest, RefillAndRepairTextsAreStoredAtStart) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"English", "Fuel Refilled", "Health Sustained"},
      {"French", "Le carburant a été rempli", "Santé rétablie"},
      {"Russian", "Топливо заправлено", "Здоровье восстановлено"},
      {"Turkish", "Yakıt Yeniden Dolum", "Sağlık yenilendi"},
  };
  for (auto [device, fuel, repair] : cases) {
    SCOPED_TRACE(device);
    engine.device().SetSystemLanguage(device);
    Load();
    EXPECT_EQ(SceneHandler::FuelRefilledText, fuel);
    EXPECT_EQ(SceneHandler::RepaiedText, repair);
  }
}

// The start language is French and the later one German. With ten texts a to j, French is the
// fourth and German the tenth, so the task setter must give "d" while the getter gives "j".
TEST_F(MessagesTest, TasksKeepTheStartLanguageWhileGetTextReadsTheLanguageOfTheMoment) {
  engine.device().SetSystemLanguage("French");
  Load();
  SceneHandler* h = director();
  engine.device().SetSystemLanguage("German");
  h->SetTaskPerLanguage(LevelMessage::PassCheckPoint);
  EXPECT_EQ(SceneHandler::Task, "Passez par le point de contrôle");
  EXPECT_EQ(h->GetTextPerLanguage(LevelMessage::Excellent), "Ausgezeichnet");
  EXPECT_EQ(h->GetTextPerLanguage("a", "b", "c", "d", "e", "f", "g", "h", "i", "j"), "j");
  h->SetTaskPerLanguage("a", "b", "c", "d", "e", "f", "g", "h", "i", "j");
  EXPECT_EQ(SceneHandler::Task, "d");
}

TEST_F(MessagesTest, GreetingsAndTitlesAreEnglishOnly) {
  engine.device().SetSystemLanguage("German");
  Load();  // stage 0 level 0
  // Other languages get a single space instead of the greeting. The fixture's text begins empty,
  // so the space also proves that the director wrote to it.
  EXPECT_EQ(TextAt("/PopUpNotification/#1/#1"), " ");
  director()->ShowSmallInstruction("Great!");
  // The panel's title is written when the delayed instruction appears, two game seconds after the
  // request.
  RunGameSeconds(2);
  EXPECT_EQ(TextAt("/PopUpNotification/InstructionAssistant/#2"), " ");
}

TEST(MessageTable, EveryRowHasTenTextsAndArabicThatShapes) {
  for (int m = 0; m < int(LevelMessage::Count); ++m) {
    // The row's first text names the failing message in the output.
    SCOPED_TRACE(Message(LevelMessage(m))[0]);
    const LocalizedMessage& row = Message(LevelMessage(m));
    // An expectation rather than an assertion, so one run lists each empty column.
    for (std::size_t l = 0; l < kMessageLanguages; ++l) EXPECT_FALSE(row[l].empty()) << "language " << l;
    const std::string_view arabic = row[std::size_t(MessageLanguage::Arabic)];
    // Fails for a row whose Arabic text passes through the shaper unchanged, for example one left
    // in Latin letters.
    EXPECT_NE(ArabicShaper::Shape(arabic), arabic);
    // Every other text is shown as written.
    EXPECT_EQ(ChooseText(row, "Portuguese"), row[std::size_t(MessageLanguage::Portuguese)]);
  }
}

// Names match exactly and with regard to case, so "german" is treated like the empty and the
// unlisted name and gives English. Three Chinese names lead to one column.
TEST(MessageTable, LanguageRuleMapsDeviceNamesToColumns) {
  const std::pair<const char*, MessageLanguage> cases[] = {
      {"English", MessageLanguage::English},       {"Russian", MessageLanguage::Russian},
      {"Spanish", MessageLanguage::Spanish},       {"French", MessageLanguage::French},
      {"Chinese", MessageLanguage::Chinese},       {"ChineseSimplified", MessageLanguage::Chinese},
      {"ChineseTraditional", MessageLanguage::Chinese}, {"Arabic", MessageLanguage::Arabic},
      {"Portuguese", MessageLanguage::Portuguese}, {"Turkish", MessageLanguage::Turkish},
      {"Japanese", MessageLanguage::Japanese},     {"German", MessageLanguage::German},
      {"Korean", MessageLanguage::English},        {"", MessageLanguage::English},
      {"german", MessageLanguage::English},
  };
  for (auto [device, want] : cases) EXPECT_EQ(MessageLanguageOf(device), want) << device;
}

}  // namespace
}  // namespace ks::test
