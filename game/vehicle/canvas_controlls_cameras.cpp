// CanvasControlls: the three camera views. 0 chase (the first child of "ChaseCamera"),
// 1 cockpit (the bus's "SecondCamera", with the dashboard overlay), 2 far (the first child of
// "FarCam"). Each rig is a plain scene object; the view shown is the one rig that is active.
// The current view is the level director's shared SceneHandler.CamNum.
#include "engine/core/log.h"
#include "engine/ui/rect_layout.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/vehicle/canvas_controlls_detail.h"

namespace ks {

using hud_detail::NeedComponent;

void CanvasControlls::ToggleCamera() {
  const std::optional<int> shown = link_.GetStaticInt(peers.director, "CamNum");
  if (!shown) return;
  int next = 0;
  switch (*shown) {
    case 0: next = 1; break;
    case 1: next = 2; break;
    case 2: next = 0; break;
    default: return;  // not a view this button knows
  }
  EnableCamera(next);
  link_.SetStatic(peers.director, "CamNum", Value(next));
}

void CanvasControlls::EnableCamera(int num) {
  if (num < 0 || num > 2) return;
  // Every rig is found before any is switched, so a missing one changes nothing at all.
  Engine& e = engine();
  Object& far = peer::NeedChild(e.Find("FarCam"), 0);
  Object& chase = peer::NeedChild(e.Find("ChaseCamera"), 0);
  Object& cockpit = peer::NeedBelow(e.FindWithTag("Player"), "SecondCamera");
  Object& dash = *Dashboard;
  switch (num) {
    case 2:
      far.SetActive(true);
      dash.SetActive(false);
      cockpit.SetActive(false);
      chase.SetActive(false);
      Log::Info("Cam Giya");
      ShowOutsideView();
      break;
    case 1:
      far.SetActive(false);
      cockpit.SetActive(true);
      dash.SetActive(true);
      chase.SetActive(false);
      InfoPanelParent->SetActive(false);
      PlaceCameraButton(*UpPos);
      for (const Ref<Object>& b : RegularButtonsToHide)
        if (Object* o = b.get()) o->SetActive(false);
      break;
    default:
      far.SetActive(false);
      chase.SetActive(true);
      dash.SetActive(false);
      cockpit.SetActive(false);
      ShowOutsideView();
      break;
  }
}

void CanvasControlls::ShowOutsideView() {
  InfoPanelParent->SetActive(true);
  PlaceCameraButton(*DownPos);
  for (const Ref<Object>& b : RegularButtonsToHide)
    if (Object* o = b.get()) o->SetActive(true);
}

void CanvasControlls::PlaceCameraButton(Object& place) {
  Object& button = peer::NeedBelow(engine().FindWithTag("Canvas"), "CarSwitch");
  UIRect& rect = NeedComponent<UIRect>(button);
  const UIRect& marker = NeedComponent<UIRect>(place);
  rect.sizeDelta = marker.sizeDelta;
  // The button's pivot goes onto the marker's pivot on screen; the button keeps its own
  // anchors, so this holds whichever parents the two have.
  const Vec2 screen = UiScreenSize(button);
  const std::optional<UiFrame> markerFrame = ComputeFrame(place, screen);
  const std::optional<UiFrame> parentFrame = button.parent() ? ComputeFrame(*button.parent(), screen) : std::nullopt;
  if (!markerFrame || !parentFrame) return;
  const std::optional<Vec2> target = parentFrame->ScreenToLocal(markerFrame->toScreen.Apply({0, 0}));
  if (!target) return;
  const Vec2 a0 = parentFrame->min() + rect.anchorMin * parentFrame->size;
  const Vec2 a1 = parentFrame->min() + rect.anchorMax * parentFrame->size;
  rect.anchoredPosition = *target - (a0 + (a1 - a0) * rect.pivot);
}

}  // namespace ks
