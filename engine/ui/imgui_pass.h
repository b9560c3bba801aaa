// The immediate-mode GUI pass on Dear ImGui. Each frame the UISystem opens an ImGui frame
// after the canvases are drawn, the engine runs every component's OnGUI, and the UISystem
// closes the frame and draws it through the renderer's 2D pass (our own small adapter, so
// GL stays in engine/render and the same path runs on Android's GLES). The UISystem feeds
// it the input's first pointer as ImGui's mouse. ImGui never writes an .ini file.
//
// Components draw in their OnGUI only while GuiFrameOpen() is true:
//   void OnGUI() override {
//     if (!GuiFrameOpen()) return;   // headless, or no GUI pass this frame
//     ImGui::Begin("Test"); if (ImGui::Button("STOP")) ...; ImGui::End();
//   }
#pragma once
#include <filesystem>
#include <memory>

#include "engine/core/math.h"

struct ImGuiContext;

namespace ks {

class Renderer;
class Texture;

// True between the GUI pass's frame start and end: ImGui calls are allowed.
bool GuiFrameOpen();

// The pointer ImGui follows as its mouse.
struct GuiPointer {
  bool present = false;
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
  bool down = false;
};

class ImGuiPass {
public:
  // `font`: a TrueType file for ImGui's text (its built-in font if empty or unreadable).
  explicit ImGuiPass(std::filesystem::path font);
  ~ImGuiPass();
  ImGuiPass(const ImGuiPass&) = delete;
  ImGuiPass& operator=(const ImGuiPass&) = delete;

  void BeginFrame(const GuiPointer& pointer, Vec2 screen, float deltaSeconds);
  // Ends the frame; draws it when a renderer is given (its GL context current).
  void EndFrame(Renderer* renderer, Vec2 screen);
  // A pointer is over an ImGui window or held by one (as of the last frame): the canvases
  // leave that pointer alone.
  bool WantsPointer() const;

private:
  void BuildFont(float screenHeight);

  ImGuiContext* context_ = nullptr;
  std::filesystem::path fontFile_;
  bool fontBuilt_ = false;
  std::shared_ptr<Texture> fontTexture_;
  const Renderer* fontRenderer_ = nullptr;
};

}  // namespace ks
