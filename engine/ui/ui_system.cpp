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

void UISystem::Walk(Object& o, const UiFrame& parent, Vec2 screen, bool root) {
  if (!o.activeInHierarchy()) return;
  UiFrame frame = parent;
  if (const Canvas* c = o.GetComponent<Canvas>()) frame = CanvasRootFrame(screen, c->ScaleFactor(screen));
  else if (!root)
    if (const UIRect* r = o.GetComponent<UIRect>()) frame = r->Place(parent);
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.componentAt(i);
    if (c->isActiveAndEnabled() && c->GetClass().IsA(Graphic::StaticClass())) items_.push_back({static_cast<Graphic*>(c), frame});
  }
  for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), frame, screen, false);
}

namespace {

// Sibling indices from the root: the hierarchy order of an object.
std::vector<int> HierarchyKey(const Object& o) {
  std::vector<int> key;
  for (const Object* p = &o; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
  std::reverse(key.begin(), key.end());
  return key;
}

bool UnderAnotherCanvas(const Object& o) {
  for (const Object* p = o.parent(); p; p = p->parent())
    if (const Canvas* c = p->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
  return false;
}

}  // namespace

void UISystem::Layout(Engine& engine, Vec2 screen) {
  items_.clear();
  struct Root {
    Canvas* canvas;
    std::vector<int> key;
  };
  std::vector<Root> roots;
  for (const Ref<Canvas>& r : canvases_) {
    Canvas* c = r.get();
    if (!c || !c->isActiveAndEnabled() || UnderAnotherCanvas(c->object())) continue;
    roots.push_back({c, {}});
  }
  // Hierarchy order breaks ties of sorting order; it costs a walk of the roots, so only
  // canvases that tie pay for it.
  for (std::size_t i = 0; i < roots.size(); ++i)
    for (std::size_t j = 0; j < roots.size(); ++j)
      if (i != j && roots[i].canvas->sortingOrder == roots[j].canvas->sortingOrder) {
        roots[i].key = HierarchyKey(roots[i].canvas->object());
        break;
      }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.key < b.key;
  });
  for (const Root& r : roots) {
    const UiFrame f = CanvasRootFrame(screen, r.canvas->ScaleFactor(screen));
    Walk(r.canvas->object(), f, screen, true);
  }
}

Object* UISystem::TopmostAt(Vec2 screen) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const Graphic* g = it->graphic;
    if (g->raycastTarget && g->isActiveAndEnabled() && g->HitTest(it->frame, screen)) return g->gameObject();
  }
  return nullptr;
}

Object* UISystem::Raycast(Engine& engine, Vec2 screen) {
  Layout(engine, ScreenOf(engine));
  return TopmostAt(screen);
}

void UISystem::OnFrameStart(Engine& engine) {
  const Input* input = engine.module<Input>();
  if (!input) return;
  Layout(engine, input->screenSize());
  if (gui_ && gui_->WantsPointer()) {
    // The GUI window under the finger has it; canvases hear nothing of these pointers.
    dispatcher_.Process(engine, {}, [](Vec2) -> Object* { return nullptr; });
    return;
  }
  dispatcher_.Process(engine, input->pointers(), [this](Vec2 p) { return TopmostAt(p); });
}

const UiGeometry& UISystem::BuildGeometry(Engine& engine) {
  const Vec2 screen = ScreenOf(engine);
  Layout(engine, screen);
  geometry_.Clear();
  UiPaintContext ctx;
  ctx.fonts = renderer_ ? fonts() : fonts_.get();
  // Texts may fill and reset the atlas as they lay out; then the texts laid out earlier
  // point at stale glyphs, so the pass runs again on the fresh atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint32_t generation = ctx.fonts ? ctx.fonts->atlas().generation() : 0;
    geometry_.Clear();
    for (const Item& it : items_) it.graphic->Populate(geometry_, it.frame, ctx);
    if (!ctx.fonts || ctx.fonts->atlas().generation() == generation) break;
  }
  return geometry_;
}

void UISystem::OnRender(Engine& engine) {
  const Vec2 screen = ScreenOf(engine);
  if (renderer_) {
    BuildGeometry(engine);
    if (!painter_ || &painter_->renderer() != renderer_) painter_ = std::make_unique<UiPainter>(*renderer_);
    if (fonts_) painter_->SyncAtlas(fonts_->atlas());
    painter_->Paint(geometry_, int(screen.x), int(screen.y));
  }
  if (renderer_ || guiHeadless_) {
    if (!gui_) gui_ = std::make_unique<ImGuiPass>(options_.guiFont);
    GuiPointer p;
    if (const Input* in = engine.module<Input>(); in && !in->pointers().empty()) {
      p.present = true;
      p.position = in->pointers().front().position;
      p.down = in->pointers().front().phase != Pointer::Phase::Ended;
    }
    gui_->BeginFrame(p, screen, float(engine.time().unscaledDeltaTime()));
    guiOpen_ = true;
  }
}

void UISystem::OnGui(Engine& engine) {
  if (!guiOpen_ || !gui_) return;
  guiOpen_ = false;
  gui_->EndFrame(renderer_, ScreenOf(engine));
}

void UISystem::OnSceneSwitch(Engine&) {
  dispatcher_.Reset();
  items_.clear();
}

void UISystem::AttachRenderer(Renderer* renderer) {
  renderer_ = renderer;
  if (!renderer) painter_.reset();
}

std::optional<Vec2> UISystem::ScreenCenterOf(Object& o) const {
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
  if (UISystem* existing = engine.module<UISystem>()) return *existing;
  return engine.AddModule(std::make_unique<UISystem>(std::move(o)));
}

}  // namespace ks
