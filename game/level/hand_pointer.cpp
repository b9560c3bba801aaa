#include "game/level/hand_pointer.h"

#include <optional>

#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"

namespace ks {

bool PointHandAt(Object& hand, const Object& anchor) {
  hand.SetPosition(anchor.position());
  hand.SetRotation(anchor.rotation());
  hand.SetLocalScale(anchor.localScale());

  UIRect* handRect = hand.GetComponent<UIRect>();
  const UIRect* anchorRect = anchor.GetComponent<UIRect>();
  if (!handRect || !anchorRect) return true;  // a hand in the 3D world: the transform is all

  const Vec2 screen = UiScreenSize(hand);
  const std::optional<UiFrame> target = ComputeFrame(anchor, screen);
  const Object* parent = hand.parent();
  const std::optional<UiFrame> parentFrame = parent ? ComputeFrame(*parent, screen) : std::nullopt;
  if (!target || !parentFrame) return false;
  // The anchor's pivot is the origin of its own frame.
  const std::optional<Vec2> point = parentFrame->ScreenToLocal(target->toScreen.Apply({0, 0}));
  if (!point) return false;

  // Where the hand's pivot sits in its parent before anchoredPosition is added (UIRect::Place).
  const Vec2 pmin = parentFrame->min();
  const Vec2 a0 = pmin + handRect->anchorMin * parentFrame->size;
  const Vec2 a1 = pmin + handRect->anchorMax * parentFrame->size;
  handRect->anchoredPosition = *point - (a0 + (a1 - a0) * handRect->pivot);
  return true;
}

}  // namespace ks
