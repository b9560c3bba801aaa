// The UI module (engine/ui): canvases of rectangles laid out against a reference resolution,
// images, texts, buttons, toggles and sliders, pointer events for game components, and the
// immediate-mode GUI pass on Dear ImGui.
//
// UISystem is its engine module:
// - frame start: turns the input's pointers into pointer events (engine/input must run
//   first: InstallUI adds the modules in that order);
// - render: draws the canvases through the renderer's 2D pass, when a renderer is attached,
//   then opens the GUI frame (components' OnGUI follows in the engine's GUI pass);
// - GUI: closes the GUI frame and draws it.
// The canvases' layout is kept between frames (engine/ui/ui_layout.h) and brought up to date
// right before each read: every hit test of a pointer, every draw, every Raycast. So a read
// sees every change made before it, in the same frame too, and a frame that reads nothing
// (a headless one without pointers) lays out nothing.
// Headless runs (no renderer) dispatch events the same way but draw nothing and open no GUI
// frame, unless EnableGuiWithoutRenderer asks for one.
//
// Depends on engine/core, engine/data (event bindings), engine/input, engine/text, the
// renderer's 2D pass (engine/render) and Dear ImGui. Never includes game code, never touches
// GL itself, never owns the window.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_dispatch.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_layout.h"

namespace ks {

class Canvas;
class FontSet;
class Graphic;
class ImGuiPass;
class Input;
class Renderer;
class UiPainter;

struct UiOptions {
  std::filesystem::path fontManifest;  // assets/fonts/fonts.txt; empty: texts draw nothing
  std::filesystem::path guiFont;       // a TrueType file for the GUI pass; empty: ImGui's own
};

class UISystem final : public EngineModule {
public:
  explicit UISystem(UiOptions options = {});
  ~UISystem() override;

  void OnFrameStart(Engine& engine) override;
  void OnRender(Engine& engine) override;
  void OnGui(Engine& engine) override;
  void OnSceneSwitch(Engine& engine) override;

  // Draw through this renderer from now on (null: stop drawing). Its GL context must be
  // current during OnRender and OnGui. Layout follows the input's screen size, which the
  // platform keeps equal to the drawable size.
  void AttachRenderer(Renderer* renderer);
  // Runs GUI frames (and so components' ImGui code) without drawing them: tests.
  void EnableGuiWithoutRenderer(bool on) { guiHeadless_ = on; }

  // Screen pixel (origin bottom-left) at the centre of an object under a canvas; for the
  // scenario harness's HarnessHooks::screenPointOf.
  std::optional<Vec2> ScreenCenterOf(Object& o) const;
  // The topmost raycast target under a screen point as laid out now, or null.
  Object* Raycast(Engine& engine, Vec2 screen);
  // The object a pointer holds down, if any.
  Object* PressedBy(int pointerId) const { return dispatcher_.PressedBy(pointerId); }

  // What the canvases drew in the last render, and the same built now for tests.
  const UiGeometry& lastGeometry() const { return geometry_; }
  const UiGeometry& BuildGeometry(Engine& engine);
  // The kept layout, for tests and benchmarks that count its work.
  const UiLayout& layout() const { return layout_; }
  // The UI's font chain, loaded on first use (null when there is none).
  FontSet* fonts();

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);

private:
  // Brings the layout up to date for the screen the engine's input reports.
  void RefreshLayout(Engine& engine);
  // The topmost raycast target under a screen point in the layout as last refreshed.
  Object* TopmostAt(Vec2 screen) const;
  Vec2 ScreenOf(Engine& engine) const;

  UiOptions options_;
  std::vector<Ref<Canvas>> canvases_;
  UiLayout layout_;
  PointerDispatcher dispatcher_;
  UiGeometry geometry_;
  std::unique_ptr<FontSet> fonts_;
  bool fontsTried_ = false;
  Renderer* renderer_ = nullptr;
  std::unique_ptr<UiPainter> painter_;
  std::unique_ptr<ImGuiPass> gui_;
  bool guiHeadless_ = false;
  bool guiOpen_ = false;
};

// Adds the input module (when the engine has none yet) and then the UI module, so that
// pointers are read before the UI dispatches them; registers the UI classes and the sprite
// loader for <dataRoot>/assets/sprites, and the fonts of <dataRoot>/assets/fonts.
UISystem& InstallUI(Engine& engine, const std::filesystem::path& dataRoot);
// Touches every UI class so that scene files can name them.
void RegisterUiClasses();

}  // namespace ks
