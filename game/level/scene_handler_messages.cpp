// The director's four message operations: each takes one message's ten texts in the fixed
// language order and picks one by the language rule (language_rule.h), Arabic shaped.
#include "game/level/scene_handler.h"

namespace ks {

namespace {
// Turns ten translations, or one row of the message table, into the single text to show. The
// ten-string operations bundle their arguments with Pack, the LevelMessage ones fetch a ready
// bundle with Message, and ChooseText then picks from it. Results that are stored in statics use
// myLang, the language read at level start, so they need Start to have run; GetTextPerLanguage
// asks the device at each call and stores nothing.
LocalizedMessage Pack(const std::string& en, const std::string& ru, const std::string& es, const std::string& fr,
                      const std::string& zh, const std::string& ar, const std::string& pt, const std::string& tr,
                      const std::string& ja, const std::string& de) {
  // Filled by position, and all ten are strings, so two swapped arguments would compile and show
  // the wrong language.
  return {en, ru, es, fr, zh, ar, pt, tr, ja, de};
}
}  // namespace

// Before Start has assigned myLang, this passes on whatever the field holds.
std::string SceneHandler::Choose(const LocalizedMessage& texts) const { return ChooseText(texts, myLang); }

// Replaces the shared Task and shows nothing itself; a notification has to be requested
// separately.
void SceneHandler::SetTaskPerLanguage(const std::string& English, const std::string& Russian, const std::string& Spanish,
                                      const std::string& French, const std::string& Chinese, const std::string& Arabic,
                                      const std::string& Portuguese, const std::string& Turkish,
                                      const std::string& Japanese, const std::string& German) {
  Task = Choose(Pack(English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German));
}

std::string SceneHandler::GetTextPerLanguage(const std::string& English, const std::string& Russian,
                                             const std::string& Spanish, const std::string& French,
                                             const std::string& Chinese, const std::string& Arabic,
                                             const std::string& Portuguese, const std::string& Turkish,
                                             const std::string& Japanese, const std::string& German) {
  // The language of this moment, not the one read at level start.
  return ChooseText(Pack(English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German),
                    engine().device().systemLanguage());
}

void SceneHandler::FuelRefilledTextUpdate(const std::string& English, const std::string& Russian,
                                          const std::string& Spanish, const std::string& French,
                                          const std::string& Chinese, const std::string& Arabic,
                                          const std::string& Portuguese, const std::string& Turkish,
                                          const std::string& Japanese, const std::string& German) {
  // Overwrites the text that Start chose from the message table; the next level start sets the
  // table's text again.
  FuelRefilledText = Choose(Pack(English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German));
}

void SceneHandler::RepairedTextUpdate(const std::string& English, const std::string& Russian, const std::string& Spanish,
                                      const std::string& French, const std::string& Chinese, const std::string& Arabic,
                                      const std::string& Portuguese, const std::string& Turkish,
                                      const std::string& Japanese, const std::string& German) {
  // Works on RepaiedText in the same way, and Start likewise restores the table's text.
  RepaiedText = Choose(Pack(English, Russian, Spanish, French, Chinese, Arabic, Portuguese, Turkish, Japanese, German));
}

// Start and StageZeroSetUp use this form, so their wording stays in the table.
void SceneHandler::SetTaskPerLanguage(LevelMessage m) { Task = Choose(Message(m)); }

std::string SceneHandler::GetTextPerLanguage(LevelMessage m) {
  // Can differ in language from Task if the device setting changes during a level. LevelComplete
  // takes its rating text from here.
  return ChooseText(Message(m), engine().device().systemLanguage());
}

}  // namespace ks
