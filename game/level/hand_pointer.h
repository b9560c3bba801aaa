// Pointing the tutorial's hand at a control: the hand takes the anchor's world position, its
// world rotation and its local scale. On a screen overlay the position a player sees is the
// element's rectangle, not its transform, so when both carry a UIRect the hand's rectangle is
// moved too: its pivot lands on the screen point of the anchor's pivot, whatever canvas,
// parent or anchoring either of them has.
// Depends on ks_core and the rect layout of ks_ui; changes nothing but the hand.
#pragma once

namespace ks {

class Object;

// False (and nothing moved on screen) when both are UI elements but a frame cannot be
// computed: one of them is outside an enabled canvas, or the hand's parent is squashed flat.
bool PointHandAt(Object& hand, const Object& anchor);

}  // namespace ks
