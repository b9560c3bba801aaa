// Stand-ins for the engine's UI and animation components, for a test binary whose scenes are
// plain objects without canvases: they hold the one value the level code sets, so a test can
// read it back. A binary that runs the engine's UI must not register these (the names are the
// engine's: "Text", "Image", "Button", "Animator").
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace ks::fake {

class Text : public Component {
  KS_COMPONENT(Text, Component)
public:
  std::string text;
};

class Image : public Component {
  KS_COMPONENT(Image, Component)
public:
  float fillAmount = 1;
};

class Button : public Component {
  KS_COMPONENT(Button, Component)
public:
  bool interactable = true;
};

class Animator : public Component {
  KS_COMPONENT(Animator, Component)
};

// Text, Image, Button, Animator.
void RegisterUiFakes();

}  // namespace ks::fake
