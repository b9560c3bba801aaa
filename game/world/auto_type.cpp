#include "game/world/auto_type.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/text/char_class.h"
#include "engine/text/utf8.h"
#include "engine/ui/text.h"

namespace ks {

namespace {
UIText& Widget(const Component& c) {
  UIText* t = c.GetComponent<UIText>();
  if (!t) throw MissingObject(Cat(c.gameObject()->Path(), " has no Text to type into"));
  return *t;
}
}  // namespace

void AutoType::OnEnable() {
  UIText& text = Widget(*this);
  message = text.text;
  text.text.clear();
  StopCoroutine(typing_);
  typing_ = StartCoroutine(TypeText());
}

// Characters are code points, not bytes: the messages come in ten languages, and a byte at a
// time would show broken glyphs mid-character and type Cyrillic or CJK two or three times
// slower. A right-to-left message arrives shaped, in display order: its sentence begins at
// the end of the string, so it is typed from there (the layout sets a right-to-left paragraph
// from its end, so each shown tail reads as the sentence so far).
Coroutine AutoType::TypeText() {
  const std::u32string letters = Utf8ToU32(message);
  const bool fromEnd = text::IsRightToLeftParagraph(letters);
  for (std::size_t shown = 1; shown <= letters.size(); ++shown) {
    const std::u32string_view all(letters);
    Widget(*this).text = U32ToUtf8(fromEnd ? all.substr(all.size() - shown) : all.substr(0, shown));
    co_await NextFrame();
    co_await WaitForSeconds(letterPause * 0.5f);
  }
  if (AudioSource* s = GetComponent<AudioSource>()) s->Stop();
}

void AutoType::Reflect(ClassBuilder<AutoType>& c) {
  c.Field("letterPause", &AutoType::letterPause).Field("message", &AutoType::message).Field("sound", &AutoType::sound);
}
KS_DEFINE_COMPONENT(AutoType)

}  // namespace ks
