/*
 * Publishes one field each of Text, Image and Button for access by name, and none of Animator,
 * which has only its class name to offer; RegisterUiFakes registers all four through StaticClass.
 */
#include "tests/game/support/ui_fakes.h"

namespace ks::fake {

void Text::Reflect(ClassBuilder<Text>& c) { c.Field("text", &Text::text); }
KS_DEFINE_COMPONENT(Text)

void Image::Reflect(ClassBuilder<Image>& c) { c.Field("fillAmount", &Image::fillAmount); }
KS_DEFINE_COMPONENT(Image)

void Button::Reflect(ClassBuilder<Button>& c) { c.Field("interactable", &Button::interactable); }
KS_DEFINE_COMPONENT(Button)

void Animator::Reflect(ClassBuilder<Animator>&) {}
KS_DEFINE_COMPONENT(Animator)

void RegisterUiFakes() {
  Text::StaticClass();
  Image::StaticClass();
  Button::StaticClass();
  Animator::StaticClass();
}

}  // namespace ks::fake
