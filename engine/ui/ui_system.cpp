/*
 * Ties the canvases to the engine's frame. OnFrameStart sends pointers to whatever graphic they
 * hit, OnRender builds and paints the canvases' quads and opens a GUI frame, and OnGui closes that
 * frame. Hit tests and painting both read layout_, which is refreshed from canvases_ right before
 * each use. The renderer is optional: without one no quads are painted, and a GUI frame opens only
 * when guiHeadless_ is set.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/text/font_set.h"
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
#include "engine/ui/ui_painter.h"

namespace ks {

UISystem::UISystem(UiOptions options) : options_(std::move(options)) {}
UISystem::~UISystem() = default;

void UISystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.emplace_back(c);
}

void UISystem::RemoveCanvas(Canvas* c) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [c](const Ref<Canvas>& r) { return !r.get() || r.get() == c; }),
                  canvases_.end());
}

Vec2 UISystem::ScreenOf(Engine& engine) const {
  if (const Input* in = engine.module<Input>()) return in->screenSize();
  return {1280, 720};
}

// Loads on the first call only. A missing or unreadable manifest leaves fonts_ null for good, so
// the error is logged once and not every frame.
FontSet* UISystem::fonts() {
  if (!fontsTried_) {
    fontsTried_ = true;
    if (!options_.fontManifest.empty()) {
      auto f = std::make_unique<FontSet>();
      if (f->LoadManifest(options_.fontManifest)) fonts_ = std::move(f);
      else Log::Error("UI: no fonts from ", options_.fontManifest.string(), "; texts are not drawn");
    }
  }
  return fonts_.get();
}

void UISystem::RefreshLayout(Engine& engine) { layout_.Refresh(canvases_, ScreenOf(engine)); }

// Items are in draw order, so the walk from the back meets the topmost graphic first. They hold
// raw pointers, so call this only right after RefreshLayout.
Object* UISystem::TopmostAt(Vec2 screen) const {
  const std::vector<UiLayout::Item>& items = layout_.items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const Graphic* g = it->graphic;
    if (g->raycastTarget && g->isActiveAndEnabled() && g->HitTest(*it->frame, screen)) return g->gameObject();
  }
  return nullptr;
}

Object* UISystem::Raycast(Engine& engine, Vec2 screen) {
  RefreshLayout(engine);
  return TopmostAt(screen);
}

void UISystem::OnFrameStart(Engine& engine) {
  const Input* input = engine.module<Input>();
  if (!input) return;
  if (gui_ && gui_->WantsPointer()) {
    // The GUI window under the finger has it; canvases hear nothing of these pointers.
    dispatcher_.Process(engine, {}, [](Vec2) -> Object* { return nullptr; });
    return;
  }
  // Each hit test refreshes: a handler of an earlier pointer may have moved, shown or hidden
  // what a later one lands on.
  dispatcher_.Process(engine, input->pointers(), [this, &engine](Vec2 p) {
    RefreshLayout(engine);
    return TopmostAt(p);
  });
}

const UiGeometry& UISystem::BuildGeometry(Engine& engine) {
  RefreshLayout(engine);
  geometry_.Clear();
  UiPaintContext ctx;
  // Without a renderer nothing is loaded here; only fonts that an earlier fonts() call loaded are
  // used.
  ctx.fonts = renderer_ ? fonts() : fonts_.get();
  // Texts may fill and reset the atlas as they lay out; then the texts laid out earlier
  // point at stale glyphs, so the pass runs again on the fresh atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // If the generation is 3 before the pass and 4 after it, the atlas was reset midway and quads
    // from before the reset carry old texture coordinates. The second pass starts from empty
    // geometry and is the last, whatever the generation does then.
    const uint32_t generation = ctx.fonts ? ctx.fonts->atlas().generation() : 0;
    geometry_.Clear();
    for (const UiLayout::Item& it : layout_.items())
      if (it.graphic->isActiveAndEnabled()) it.graphic->Populate(geometry_, *it.frame, ctx);
    if (!ctx.fonts || ctx.fonts->atlas().generation() == generation) break;
  }
  return geometry_;
}

void UISystem::OnRender(Engine& engine) {
  if (!renderer_ && !guiHeadless_) return;  // headless: nothing to draw and no GUI frame
  const Vec2 screen = ScreenOf(engine);
  if (renderer_) {
    BuildGeometry(engine);
    // The painter holds a reference to its renderer, so another renderer needs a new painter,
    // which also uploads its own textures.
    if (!painter_ || &painter_->renderer() != renderer_) painter_ = std::make_unique<UiPainter>(*renderer_);
    // Comes after BuildGeometry, since laying out texts is what adds glyphs to the atlas, and
    // before Paint, which draws from the texture.
    if (fonts_) painter_->SyncAtlas(fonts_->atlas());
    painter_->Paint(geometry_, int(screen.x), int(screen.y));
  }
  if (!gui_) gui_ = std::make_unique<ImGuiPass>(options_.guiFont);
  GuiPointer p;
  // The GUI follows the first pointer only. In the frame where it ends it is still present at its
  // last position but no longer down, so the GUI sees a release there.
  if (const Input* in = engine.module<Input>(); in && !in->pointers().empty()) {
    p.present = true;
    p.position = in->pointers().front().position;
    p.down = in->pointers().front().phase != Pointer::Phase::Ended;
  }
  gui_->BeginFrame(p, screen, float(engine.time().unscaledDeltaTime()));
  guiOpen_ = true;
}

void UISystem::OnGui(Engine& engine) {
  if (!guiOpen_ || !gui_) return;
  // Cleared first, so each BeginFrame gets at most one EndFrame even if OnGui is called again.
  guiOpen_ = false;
  gui_->EndFrame(renderer_, ScreenOf(engine));
}

void UISystem::OnSceneSwitch(Engine&) {
  dispatcher_.Reset();
  // The kept items point straight at graphics of the old scene; with them gone, the next refresh
  // walks every canvas from scratch.
  layout_.Clear();
}

void UISystem::AttachRenderer(Renderer* renderer) {
  renderer_ = renderer;
  // Detaching drops the painter at once, so no reference to the old renderer is left in it. A swap
  // for another renderer is picked up in OnRender.
  if (!renderer) painter_.reset();
}

std::optional<Vec2> UISystem::ScreenCenterOf(Object& o) const {
  // Computed from the object directly, not from layout_, so no refresh is needed first. An object
  // without a frame gives nullopt.
  std::optional<UiFrame> f = ComputeFrame(o, UiScreenSize(o));
  if (!f) return std::nullopt;
  return f->ScreenCenter();
}

void RegisterUiClasses() {
  UIRect::StaticClass();
  Canvas::StaticClass();
  Graphic::StaticClass();
  UIImage::StaticClass();
  UIText::StaticClass();
  Selectable::StaticClass();
  Button::StaticClass();
  Toggle::StaticClass();
  ToggleGroup::StaticClass();
  Slider::StaticClass();
  EventTrigger::StaticClass();
}

UISystem& InstallUI(Engine& engine, const std::filesystem::path& dataRoot) {
  RegisterUiClasses();
  if (!engine.module<Input>()) engine.AddModule(std::make_unique<Input>());
  InstallSpriteLoader(engine, dataRoot);
  UiOptions o;
  o.fontManifest = dataRoot / "assets" / "fonts" / "fonts.txt";
  o.guiFont = dataRoot / "assets" / "fonts" / "NotoSans-Subset.ttf";
  // A repeated install returns the system already there with the options it was made with; the
  // paths built above are then discarded.
  if (UISystem* existing = engine.module<UISystem>()) return *existing;
  return engine.AddModule(std::make_unique<UISystem>(std::move(o)));
}

}  // namespace ks
