// engine/ui in one include: canvases, rect layout, images, texts, buttons, toggles, sliders,
// pointer events, the GUI pass and the UISystem module (see ui_system.h for the module's
// place in the frame and its dependencies).
#pragma once
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/imgui_pass.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
