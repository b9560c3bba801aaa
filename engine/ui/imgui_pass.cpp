/*
 * Runs a private Dear ImGui context and draws its output through the renderer's sprite batch.
 * BeginFrame selects the context, passes in screen size, time and pointer, and opens the frame;
 * GUI code may then call ImGui until EndFrame closes it and turns its triangles into quads. The
 * font atlas is built once on the CPU, while its texture is made per renderer.
 */
#include "engine/ui/imgui_pass.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <system_error>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace ks {

bool GuiFrameOpen() {
  // WithinFrameScope is ImGui's internal flag, set by NewFrame and cleared when the frame ends, so
  // this is false without a context as well as between frames.
  ImGuiContext* c = ImGui::GetCurrentContext();
  return c && c->WithinFrameScope;
}

ImGuiPass::ImGuiPass(std::filesystem::path font) : fontFile_(std::move(font)) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendRendererName = "kerbside-sprites";
  io.ConfigFlags |= ImGuiConfigFlags_IsTouchScreen;
  ImGuiStyle& style = ImGui::GetStyle();
  // Our 2D pass gives a quad one colour: no per-vertex alpha fringes.
  style.AntiAliasedFill = false;
  style.AntiAliasedLines = false;
  style.AntiAliasedLinesUseTex = false;
  if (previous) ImGui::SetCurrentContext(previous);
}

ImGuiPass::~ImGuiPass() {
  // Leaves no current pointer to a destroyed context, which GuiFrameOpen would otherwise read. A
  // different current context is not disturbed.
  if (ImGui::GetCurrentContext() == context_) ImGui::SetCurrentContext(nullptr);
  ImGui::DestroyContext(context_);
}

void ImGuiPass::BuildFont(float screenHeight) {
  ImGuiIO& io = ImGui::GetIO();
  // A screen 720 high gives 24-pixel text; the limits apply below 390 and above 1440. The size is
  // fixed at the first frame and does not follow later resizes.
  const float px = std::clamp(std::round(screenHeight / 30.0f), 13.0f, 48.0f);
  std::error_code ec;
  // ImGui asserts on a missing file; look first.
  if (!fontFile_.empty() && std::filesystem::is_regular_file(fontFile_, ec)) {
    if (!io.Fonts->AddFontFromFileTTF(fontFile_.string().c_str(), px)) Log::Warning("GUI: cannot read font ", fontFile_.string());
  }
  // Catches an empty path, a missing file and a failed load alike, so the atlas has at least one
  // font.
  if (io.Fonts->Fonts.empty()) {
    ImFontConfig cfg;
    cfg.SizePixels = px;
    io.Fonts->AddFontDefault(&cfg);
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas
  fontBuilt_ = true;
}

void ImGuiPass::BeginFrame(const GuiPointer& p, Vec2 screen, float dt) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
  // ImGui asserts on a time step that is not positive after its first frame. Zero, negative and
  // NaN values all fail the comparison and become 0.00001.
  io.DeltaTime = dt > 1e-5f ? dt : 1e-5f;
  // The atlas must exist before NewFrame, which asserts on an unbuilt one.
  if (!fontBuilt_) BuildFont(screen.y);
  if (p.present) {
    // ImGui counts y from the top: on a screen 720 high, a pointer at y 700 becomes 20.
    io.MousePos = ImVec2(p.position.x, screen.y - p.position.y);
    io.MouseDown[0] = p.down;
  } else {
    // This position is ImGui's convention for having no mouse, so no window stays hovered after
    // the finger lifts.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = false;
  }
  ImGui::NewFrame();
}

// The flag lives in our context, so that is made current for the read and the caller's is put
// back.
bool ImGuiPass::WantsPointer() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  const bool want = ImGui::GetIO().WantCaptureMouse;
  ImGui::SetCurrentContext(previous);
  return want;
}

void ImGuiPass::EndFrame(Renderer* renderer, Vec2 screen) {
  ImGui::SetCurrentContext(context_);
  if (!GuiFrameOpen()) return;
  // Runs even without a renderer, because the frame must be closed before the next NewFrame.
  ImGui::Render();
  if (!renderer) return;
  ImGuiIO& io = ImGui::GetIO();
  // A texture belongs to the renderer that made it, so a change of renderer makes a new one. After
  // a failed creation the pointer stays null and the next drawn frame tries again.
  if (!fontTexture_ || fontRenderer_ != renderer) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    TextureOptions o;
    o.filter = TextureFilter::Linear;
    o.wrap = TextureWrap::Clamp;
    o.name = "GUI font";
    std::string error;
    fontTexture_ = renderer->CreateTexture(w, h, TextureFormat::RGBA8, pixels, o, error);
    fontRenderer_ = renderer;
    if (!fontTexture_) Log::Error("GUI: cannot make the font texture: ", error);
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_.get()));
  }
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || data->CmdListsCount == 0) return;
  SpriteBatch& batch = renderer->Sprites();
  batch.Begin(int(screen.x), int(screen.y));
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;  // none of ours draws through callbacks
      const ImVec4 c = cmd.ClipRect;
      if (c.z <= c.x || c.w <= c.y) continue;
      // ClipRect holds two corners, the scissor a corner and a size: (10, 20, 110, 70) becomes 100
      // wide and 50 high.
      batch.PushScissor({c.x, c.y, c.z - c.x, c.w - c.y});
      const auto* tex = static_cast<const Texture*>(cmd.TextureId);
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert& a = vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i]];
        const ImDrawVert& b = vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i + 1]];
        const ImDrawVert& d = vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i + 2]];
        // The batch takes quads, so the triangle's last corner is doubled.
        const Vec2 corners[4] = {{a.pos.x, a.pos.y}, {b.pos.x, b.pos.y}, {d.pos.x, d.pos.y}, {d.pos.x, d.pos.y}};
        // ImGui's v runs down its atlas; ours runs up.
        const Vec2 uvs[4] = {{a.uv.x, 1 - a.uv.y}, {b.uv.x, 1 - b.uv.y}, {d.uv.x, 1 - d.uv.y}, {d.uv.x, 1 - d.uv.y}};
        // The first vertex's colour stands for the whole triangle; a gradient between vertices is
        // lost.
        const ImVec4 col = ImGui::ColorConvertU32ToFloat4(a.col);
        batch.DrawQuad(corners, uvs, tex, Color(col.x, col.y, col.z, col.w));
      }
      batch.PopScissor();
    }
  }
  batch.End();
}

}  // namespace ks
