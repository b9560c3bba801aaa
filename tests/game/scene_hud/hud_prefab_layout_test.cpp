// The HUD prefab's layout, as laid out on phones and tablets of several aspects, in every
// combination of what can show at once (wheel or turn buttons, chase or cockpit view, bus or
// plane mode, with the map hint and the rear-view mirror up): every control and panel lies
// on the screen, no two overlap, a control is what a finger at its centre lands on, every
// control is at least 9 mm across, and the top-left corner stays free for the corner map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_dispatch.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/selectable.h"
#include "tests/game/scene_hud/hud_prefab_fixture.h"

namespace ks::hudprefab {
namespace {

// The two the HUD is made for, and the extremes of the aspects phones and tablets come in.
const Device kDevices[] = {
    kPhone,
    kTablet,
    {"phone16x9", {1920, 1080}, 5.5f},
    {"phone21x9", {2520, 1080}, 6.5f},
    {"tablet16x10", {2560, 1600}, 10.5f},
};

constexpr float kMinTargetMm = 9;
// The corner map's square takes this share of the screen height, plus the margin the HUD
// keeps at every edge.
constexpr float kMapShare = 0.22f;
constexpr float kEdgeMarginUnits = 16;

struct Box {
  Vec2 min, max;
  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  bool Overlaps(const Box& o, float slack = 0.5f) const {
    return min.x + slack < o.max.x && o.min.x + slack < max.x && min.y + slack < o.max.y && o.min.y + slack < max.y;
  }
  bool Inside(Vec2 screen) const { return min.x >= -0.5f && min.y >= -0.5f && max.x <= screen.x + 0.5f && max.y <= screen.y + 0.5f; }
};

struct Element {
  Object* o;
  Box box;
  bool control;  // takes touches
};

bool IsControl(const Object& o) {
  return o.GetComponent<Selectable>() || o.GetComponent<EventTrigger>();
}

bool IsBelow(const Object* o, const Object* ancestor) {
  for (const Object* p = o->parent(); p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

std::string Describe(const Element& e) {
  return Cat(e.o->Path(), " [", e.box.min.x, ",", e.box.min.y, " .. ", e.box.max.x, ",", e.box.max.y, "]");
}

class Layout : public HudPrefabTest, public ::testing::WithParamInterface<Device> {
protected:
  Box BoxOf(Object* o) const {
    const std::optional<UiFrame> f = ComputeFrame(*o, GetParam().pixels);
    Box b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    if (!f) return b;
    for (int i = 0; i < 4; ++i) {
      const Vec2 c = f->ScreenCorner(i);
      b.min = glm::min(b.min, c);
      b.max = glm::max(b.max, c);
    }
    return b;
  }

  // Every control showing, and the panels; the crack pictures cover the whole screen on
  // purpose and take no touches.
  std::vector<Element> Showing() const {
    std::vector<Element> out;
    const char* panels[] = {"InfoPanelParent", "DashBoard", "Map Instruction", "RearViewMirror"};
    for (const char* p : panels)
      if (Object* o = canvas->Find(p); o && o->activeInHierarchy()) out.push_back({o, BoxOf(o), false});
    std::vector<Object*> stack{canvas};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      if (o != canvas && IsControl(*o)) out.push_back({o, BoxOf(o), true});
      for (std::size_t i = 0; i < o->childCount(); ++i) stack.push_back(o->GetChild(i));
    }
    return out;
  }

  void Check(const std::string& config) {
    SCOPED_TRACE(config);
    const Device& d = GetParam();
    const float scale = CanvasScaleFactor(d.pixels, {1280, 720}, 0);
    const float margin = kEdgeMarginUnits * scale;
    const float side = kMapShare * d.pixels.y;
    const Box mapCorner{{0, d.pixels.y - margin - side}, {margin + side, d.pixels.y}};
    const std::vector<Element> shown = Showing();
    ASSERT_GT(shown.size(), 10u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Element& a = shown[i];
      EXPECT_TRUE(a.box.Inside(d.pixels)) << Describe(a) << " leaves the screen";
      EXPECT_FALSE(a.box.Overlaps(mapCorner)) << Describe(a) << " lies in the corner map's place";
      if (a.control) {
        const float mm = std::min(a.box.Width(), a.box.Height()) * d.MillimetresPerPixel();
        EXPECT_GE(mm, kMinTargetMm) << Describe(a);
        // What a finger at the centre lands on belongs to this control.
        Object* hit = ui->Raycast(engine, (a.box.min + a.box.max) * 0.5f);
        EXPECT_EQ(hit ? FindPointerHandler(hit, kPointerDown) : nullptr, a.o) << Describe(a) << " lies under something";
      }
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const Element& b = shown[j];
        if (IsBelow(a.o, b.o) || IsBelow(b.o, a.o)) continue;  // a dashboard toggle on the dashboard
        EXPECT_FALSE(a.box.Overlaps(b.box)) << Describe(a) << " overlaps " << Describe(b);
      }
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Devices, Layout, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Layout, NothingOverlapsOrLeavesTheScreenInAnyViewSchemeOrMode) {
  Build(GetParam().pixels, 0);
  ASSERT_TRUE(canvas);
  // The transient pieces are checked as if they were up: the map hint of the level start,
  // the mirror of reverse gear, the transformation button of the flying stages.
  for (const char* transient : {"Map Instruction", "RearViewMirror", "Transform"}) Hud(transient)->SetActive(true);

  for (const CanvasControlls::HandleState scheme :
       {CanvasControlls::HandleState::Steering, CanvasControlls::HandleState::Buttons}) {
    for (const int view : {0, 1}) {
      for (const bool plane : {false, true}) {
        hud->UpdateControls(scheme);
        hud->EnableCamera(view);
        for (Object* o : {hud->Race.get(), hud->Brake.get(), hud->Gears.get()}) o->SetActive(!plane);
        for (Object* o : {hud->FlyUp.get(), hud->FlyDown.get()}) o->SetActive(plane);
        Frame();
        Check(Cat(scheme == CanvasControlls::HandleState::Steering ? "wheel" : "buttons", view ? ", cockpit" : ", chase",
                  plane ? ", plane" : ", bus"));
      }
    }
  }
}

}  // namespace
}  // namespace ks::hudprefab
