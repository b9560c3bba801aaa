// The UI keeps its layout between frames and refreshes it only where the scene changed. These
// tests change one thing after the layout was read and read it again in the same frame: the
// hit test, the draw and every element's frame must match a layout computed from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

// A small HUD: a panel at the left holding two buttons (the first with a label inside),
// a pause button at the top-right, a group without a UIRect that fills the panel, and a
// hidden popup.
struct Hud {
  Engine engine;
  Input* input = nullptr;
  UISystem* ui = nullptr;
  Object *canvas, *panel, *a, *label, *b, *pause, *group, *popup;

  Hud() {
    ui = &InstallUI(engine, KS_SOURCE_DIR);
    input = engine.module<Input>();
    input->SetScreenSize({1280, 720});
    canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    panel = Rect(canvas, "Panel", {0, 0.5f}, {20, 0}, {400, 500}, {0, 0.5f});
    a = Rect(panel, "A", {0.5f, 1}, {0, -60}, {300, 100});
    label = Rect(a, "Label", {0.5f, 0.5f}, {0, 0}, {200, 40});
    b = Rect(panel, "B", {0.5f, 1}, {0, -180}, {300, 100});
    pause = Rect(canvas, "Pause", {1, 1}, {-60, -60}, {80, 80});
    group = engine.CreateObject("Group", panel);
    Rect(group, "Stripe", {0.5f, 0}, {0, 40}, {380, 20});
    popup = Rect(canvas, "Popup", {0.5f, 0.5f}, {0, 0}, {600, 300});
    popup->SetActive(false);
    engine.Frame(1.0 / 60);
  }
  Object* Rect(Object* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    Object* o = engine.CreateObject(name, parent);
    o->AddComponent<UIRect>()->Anchor(anchor, anchor).Pivot(pivot).At(at).Size(size);
    o->AddComponent<UIImage>();
    return o;
  }
  UIRect& R(Object* o) { return *o->GetComponent<UIRect>(); }
  Vec2 Fresh(Object* o) { return ComputeFrame(*o, input->screenSize()).value().ScreenCenter(); }
};

// What a walk from scratch gives for one canvas: the live graphics in draw order.
std::vector<Graphic*> LiveGraphics(Object* canvas) {
  std::vector<Graphic*> out;
  for (Graphic* g : canvas->GetComponentsInChildren<Graphic>())
    if (g->isActiveAndEnabled()) out.push_back(g);
  return out;
}

// The kept layout, the draw and a fresh computation agree, element by element.
void ExpectMatchesScene(Hud& h, const std::string& what) {
  const UiGeometry& geometry = h.ui->BuildGeometry(h.engine);
  std::vector<const UiLayout::Item*> live;
  for (const UiLayout::Item& it : h.ui->layout().items())
    if (it.graphic->isActiveAndEnabled()) live.push_back(&it);
  const std::vector<Graphic*> want = LiveGraphics(h.canvas);
  ASSERT_EQ(live.size(), want.size()) << what;
  // Each plain image draws one quad (texts draw nothing without fonts).
  std::size_t quad = 0;
  const Vec2 screen = h.input->screenSize();
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(live[i]->graphic, want[i]) << what << ": item " << i;
    const UiFrame fresh = *ComputeFrame(want[i]->object(), screen);
    for (int k = 0; k < 4; ++k) {
      const Vec2 kept = live[i]->frame->ScreenCorner(k), ref = fresh.ScreenCorner(k);
      EXPECT_NEAR(kept.x, ref.x, 1e-3f) << what << ": " << want[i]->object().name() << " corner " << k;
      EXPECT_NEAR(kept.y, ref.y, 1e-3f) << what << ": " << want[i]->object().name() << " corner " << k;
    }
    if (!dynamic_cast<const UIImage*>(want[i])) continue;
    ASSERT_LT(quad, geometry.quads.size()) << what;
    // Quads list corners from the top-left; the bottom-left comes last.
    EXPECT_NEAR(geometry.quads[quad].p[3].x, fresh.ScreenCorner(0).x, 1e-3f) << what << ": " << want[i]->object().name();
    EXPECT_NEAR(geometry.quads[quad].p[3].y, fresh.ScreenCorner(0).y, 1e-3f) << what << ": " << want[i]->object().name();
    ++quad;
  }
  EXPECT_EQ(quad, geometry.quads.size()) << what;
}

TEST(KeptLayout, AChangeIsSeenByTheNextReadInTheSameFrame) {
  struct Case {
    const char* what;
    std::function<void(Hud&)> change;
    // Where to aim afterwards and what must be there (null: nothing but the canvas's own
    // graphics, of which there are none).
    std::function<Vec2(Hud&)> aim;
    std::function<Object*(Hud&)> want;
  };
  auto at = [](Object* Hud::*o) { return [o](Hud& h) { return h.Fresh(h.*o); }; };
  auto is = [](Object* Hud::*o) { return [o](Hud& h) { return h.*o; }; };
  const Case cases[] = {
      {"button moved", [](Hud& h) { h.R(h.b).anchoredPosition.x += 500; }, at(&Hud::b), is(&Hud::b)},
      {"button grown over its neighbour", [](Hud& h) { h.R(h.b).sizeDelta.y = 400; }, at(&Hud::label), is(&Hud::b)},
      {"button re-anchored", [](Hud& h) { h.R(h.b).Anchor({1, 0}, {1, 0}); }, at(&Hud::b), is(&Hud::b)},
      {"pivot moved", [](Hud& h) { h.R(h.pause).pivot = {0, 0}; }, at(&Hud::pause), is(&Hud::pause)},
      {"panel turned: its children follow", [](Hud& h) { h.panel->SetLocalEulerAngles({0, 0, 30}); }, at(&Hud::label),
       is(&Hud::label)},
      {"panel scaled: its children follow", [](Hud& h) { h.panel->SetLocalScale({1.5f, 1.5f, 1}); }, at(&Hud::b), is(&Hud::b)},
      {"panel moved: a child of a group without a rect follows",
       [](Hud& h) { h.R(h.panel).anchoredPosition.y += 100; }, [](Hud& h) { return h.Fresh(h.group->GetChild(0)); },
       [](Hud& h) { return h.group->GetChild(0); }},
      {"button hidden", [](Hud& h) { h.label->SetActive(false); }, at(&Hud::a), is(&Hud::a)},
      {"popup shown over the panel", [](Hud& h) { h.popup->SetActive(true); }, at(&Hud::popup), is(&Hud::popup)},
      {"button reparented to the popup's place",
       [](Hud& h) {
         h.pause->SetParent(h.panel, false);
         h.R(h.pause).Anchor({0.5f, 0.5f}, {0.5f, 0.5f}).At({0, 0});
       },
       at(&Hud::pause), is(&Hud::pause)},
      {"siblings reordered: the covered one comes on top",
       [](Hud& h) {
         h.R(h.b).anchoredPosition = h.R(h.a).anchoredPosition;
         h.b->SetSiblingIndex(0);
       },
       at(&Hud::a), is(&Hud::label)},
      {"image disabled", [](Hud& h) { h.label->GetComponent<UIImage>()->SetEnabled(false); }, at(&Hud::label), is(&Hud::a)},
      // The group fills the panel and comes after its buttons.
      {"image added to the group", [](Hud& h) { h.group->AddComponent<UIImage>(); },
       [](Hud& h) { return h.Fresh(h.panel) + Vec2(0, -100); }, is(&Hud::group)},
      {"a rect added to the group: it no longer fills the panel",
       [](Hud& h) {
         h.group->AddComponent<UIRect>()->Anchor({1, 1}, {1, 1}).Size({10, 10});
         h.group->AddComponent<UIImage>();
       },
       [](Hud& h) { return h.Fresh(h.panel) + Vec2(0, -100); }, is(&Hud::panel)},
      {"button created", [](Hud& h) { h.Rect(h.canvas, "New", {0.5f, 0}, {0, 100}, {100, 100}); },
       [](Hud& h) { return h.Fresh(h.canvas->Find("New")); }, [](Hud& h) { return h.canvas->Find("New"); }},
      {"screen turned into a phone's", [](Hud& h) { h.input->SetScreenSize({2340, 1080}); }, at(&Hud::pause),
       is(&Hud::pause)},
      {"canvas reference changed", [](Hud& h) { h.canvas->GetComponent<Canvas>()->referenceResolution = {640, 360}; },
       at(&Hud::pause), is(&Hud::pause)},
      {"canvas match changed",
       [](Hud& h) {
         h.input->SetScreenSize({2340, 1080});
         h.ui->Raycast(h.engine, {0, 0});
         h.canvas->GetComponent<Canvas>()->matchWidthOrHeight = 1;
       },
       at(&Hud::pause), is(&Hud::pause)},
  };
  for (const Case& c : cases) {
    Hud h;
    // Read once, so the layout is kept from before the change.
    ASSERT_EQ(h.ui->Raycast(h.engine, h.Fresh(h.label)), h.label) << c.what;
    c.change(h);
    const Vec2 p = c.aim(h);
    EXPECT_EQ(h.ui->Raycast(h.engine, p), c.want(h)) << c.what << " at " << p.x << "," << p.y;
    ExpectMatchesScene(h, c.what);
  }
}

TEST(KeptLayout, WhatIsDestroyedAtTheEndOfTheFrameIsGoneFromTheNextRead) {
  struct Case {
    const char* what;
    std::function<void(Hud&)> destroy;
    std::function<void(Hud&)> after;     // in the next frame, before the read
    std::function<Object*(Hud&)> under;  // what the label's spot shows afterwards
    bool canvasGone = false;
    bool labelFillsButton = false;
  };
  // A new element where the label was: it may get the label's address.
  auto newLabel = [](Hud& h) { h.Rect(h.a, "Later", {0, 0}, {-500, -500}, {10, 10}); };
  auto nothing = [](Hud&) {};
  const Case cases[] = {
      {"label destroyed", [](Hud& h) { h.engine.Destroy(h.label); }, newLabel, [](Hud& h) { return h.a; }},
      {"label's image destroyed", [](Hud& h) { h.engine.Destroy(h.label->GetComponent<UIImage>()); }, nothing,
       [](Hud& h) { return h.a; }},
      // As many components as before, one of them new.
      {"label's image swapped for a text", [](Hud& h) { h.engine.Destroy(h.label->GetComponent<UIImage>()); },
       [](Hud& h) { h.label->AddComponent<UIText>(); }, [](Hud& h) { return h.label; }},
      // Without its rect the label fills its button; the button is then under nothing else.
      {"label's rect destroyed, its image kept", [](Hud& h) { h.engine.Destroy(h.label->GetComponent<UIRect>()); },
       nothing, [](Hud& h) { return h.label; }, false, true},
      {"the whole canvas destroyed", [](Hud& h) { h.engine.Destroy(h.canvas); },
       [](Hud& h) { h.Rect(nullptr, "Later", {0, 0}, {0, 0}, {10, 10}); }, [](Hud&) -> Object* { return nullptr; }, true},
  };
  for (const Case& c : cases) {
    Hud h;
    const Vec2 spot = h.Fresh(h.label);
    const Vec2 edgeOfA = h.Fresh(h.a) + Vec2(140, 0);  // inside the button, outside its label
    ASSERT_EQ(h.ui->Raycast(h.engine, spot), h.label) << c.what;
    c.destroy(h);
    h.engine.Frame(1.0 / 60);
    c.after(h);
    EXPECT_EQ(h.ui->Raycast(h.engine, spot), c.under(h)) << c.what;
    if (!c.canvasGone) {
      EXPECT_EQ(h.ui->Raycast(h.engine, edgeOfA), c.labelFillsButton ? h.label : h.a) << c.what;
      ExpectMatchesScene(h, c.what);
    }
  }
}

TEST(KeptLayout, CanvasesKeepTheirDrawOrderThroughChanges) {
  Hud h;
  // A second canvas whose full-screen curtain covers the HUD when it sorts later.
  Object* top = h.engine.CreateObject("Top");
  top->AddComponent<Canvas>();
  Object* curtain = h.Rect(top, "Curtain", {0.5f, 0.5f}, {0, 0}, {4000, 4000});
  h.engine.Frame(1.0 / 60);
  const Vec2 spot = h.Fresh(h.pause);
  auto& order = h.canvas->GetComponent<Canvas>()->sortingOrder;
  struct Step {
    const char* what;
    std::function<void()> change;
    Object* want;
  };
  const Step steps[] = {
      {"equal sorting orders: the later root on top", [] {}, curtain},
      {"the HUD sorted above", [&] { order = 1; }, h.pause},
      {"back to a tie", [&] { order = 0; }, curtain},
      {"the HUD canvas moved after the other root", [&] {
         h.canvas->SetParent(top, false);
         h.canvas->SetParent(nullptr, false);
       }, h.pause},
      {"the HUD canvas disabled", [&] { h.canvas->GetComponent<Canvas>()->SetEnabled(false); }, curtain},
      {"the curtain's canvas disabled too", [&] { top->GetComponent<Canvas>()->SetEnabled(false); }, nullptr},
      {"the HUD canvas back", [&] { h.canvas->GetComponent<Canvas>()->SetEnabled(true); }, h.pause},
      {"the curtain's canvas put under the HUD's: it lays out as part of it",
       [&] {
         top->GetComponent<Canvas>()->SetEnabled(true);
         top->SetParent(h.canvas, false);
       },
       curtain},
      {"the nested canvas hidden", [&] { top->SetActive(false); }, h.pause},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(h.ui->Raycast(h.engine, spot), s.want) << s.what;
    std::vector<const Graphic*> seen;
    for (const UiLayout::Item& it : h.ui->layout().items()) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), it.graphic), 0) << s.what << ": " << it.graphic->object().name() << " listed twice";
      seen.push_back(it.graphic);
    }
  }
}

TEST(KeptLayout, PointersSeeWhatAnEarlierPointersHandlerChanged) {
  Hud h;
  // Pressing the pause button shows the popup; a second finger landing on the popup's spot
  // in the same frame presses the popup, not the panel under it.
  PointerProbe* popupProbe = h.popup->AddComponent<PointerProbe>();
  auto* trigger = h.pause->AddComponent<EventTrigger>();
  auto* recorder = h.canvas->AddComponent<UiRecorder>();
  trigger->onPointerDown.bindings.push_back(Bind(h.canvas, "Swap"));
  recorder->onSwap = [&](Object*) { h.popup->SetActive(true); };
  h.engine.Frame(1.0 / 60);
  const Vec2 popupSpot = h.Fresh(h.popup) + Vec2(-250, 0);
  ASSERT_EQ(h.ui->Raycast(h.engine, popupSpot), h.panel) << "the panel lies under the hidden popup";
  h.input->QueuePointerDown(0, h.Fresh(h.pause));
  h.input->QueuePointerDown(1, popupSpot);
  h.engine.Frame(1.0 / 60);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Swap"});
  EXPECT_EQ(popupProbe->Count("down"), 1);
  EXPECT_EQ(h.ui->PressedBy(1), h.popup);
}

TEST(KeptLayout, WorkFollowsWhatChanged) {
  Hud h;
  const UiLayout& layout = h.ui->layout();
  // Frames without pointers read nothing, so lay out nothing.
  const uint64_t refreshes = layout.stats().refreshes;
  for (int i = 0; i < 5; ++i) h.engine.Frame(1.0 / 60);
  EXPECT_EQ(layout.stats().refreshes, refreshes);

  h.ui->Raycast(h.engine, {0, 0});
  const UiLayout::Stats before = layout.stats();
  h.ui->Raycast(h.engine, {0, 0});
  EXPECT_EQ(layout.stats().placements, before.placements) << "nothing changed";
  EXPECT_EQ(layout.stats().walks, before.walks);

  // The panel and the five elements below it (the group included) are placed again, and
  // nothing else.
  h.R(h.panel).anchoredPosition.x += 10;
  h.ui->Raycast(h.engine, {0, 0});
  EXPECT_EQ(layout.stats().placements, before.placements + 6);
  EXPECT_EQ(layout.stats().walks, before.walks);

  // A moved transform position is no layout input (the UI reads only rotation and scale).
  h.pause->SetLocalPosition({5, 5, 0});
  h.ui->Raycast(h.engine, {0, 0});
  EXPECT_EQ(layout.stats().placements, before.placements + 6);

  // A new element changes the structure: its canvas is walked again.
  h.Rect(h.panel, "New", {0, 0}, {0, 0}, {10, 10});
  h.ui->Raycast(h.engine, {0, 0});
  EXPECT_EQ(layout.stats().walks, before.walks + 1);
}

}  // namespace
}  // namespace ks::test
