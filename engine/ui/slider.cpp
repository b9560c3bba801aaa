/*
 * Keeps a number within a range and shows it through the anchors of the fill and handle. Pointer
 * positions are mapped into the track's frame, turned into a fraction of its length and passed
 * through SetNormalizedValue to Set, where value changes from setters and pointers meet. Set
 * stores the value, moves the visuals and then reports a real change. A press must come before its
 * drags, because it sets the grab offset they subtract.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_class.h"
#include "engine/ui/ui_event.h"

namespace ks {

void Slider::Reflect(ClassBuilder<Slider>& c) {
  c.Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Op("SetValue", &Slider::SetValue);
}

void Slider::AddProperties(ClassInfo& c) {
  c.fields.push_back(ui_detail::Property("minValue", &Slider::minValue, &Slider::SetMinValue));
  c.fields.push_back(ui_detail::Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue));
  c.fields.push_back(ui_detail::Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers));
  // Last, so that a copy sets the range before the value.
  c.fields.push_back(ui_detail::Property("value", &Slider::value, &Slider::SetValueWithoutNotify));
}

KS_DEFINE_COMPONENT_AS(Slider, "Slider", &Slider::AddProperties)

float Slider::Clamp(float v) const {
  if (std::isnan(v)) v = min_;
  // The limits may be given in either order; std::clamp needs them sorted.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  // Whole numbers stay on integers inside the limits: with 0.5..3.5, a value of 3.5 rounds to 4
  // and is brought back to 3. The inner max keeps the upper bound from falling below the lower
  // one.
  if (whole_) v = std::clamp(std::round(v), std::ceil(lo), std::max(std::ceil(lo), std::floor(hi)));
  return v;
}

float Slider::value() const { return Clamp(value_); }

// Values from data files arrive in any order, so a template keeps what it is given and the
// range is applied when it reaches the world; in the world every set is clamped at once.
void Slider::Set(float v, bool notify) { Set(v, notify, value()); }

// The caller passes the old value because a range setter has already changed the limits. With
// value 8 in 0..10, SetMaxValue(5) passes 8 and the change to 5 is reported; reading value() here
// would give 5 and hide it.
void Slider::Set(float v, bool notify, float before) {
  value_ = inWorld() ? Clamp(v) : v;
  UpdateVisuals();
  const float now = value();
  if (notify && now != before && inWorld()) {
    UiEventArgs args;
    args.state = Value(now);
    args.self = gameObject();
    InvokeUiEvent(onValueChanged, engine(), args);
  }
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::RangeChanged(float before) {
  if (inWorld()) Set(value_, true, before);
  else UpdateVisuals();
}

void Slider::SetMinValue(float v) {
  // An infinite or NaN limit is ignored, as normalizedValue could not divide by such a range.
  if (!std::isfinite(v)) return;
  const float before = value();
  min_ = v;
  RangeChanged(before);
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v)) return;
  const float before = value();
  max_ = v;
  RangeChanged(before);
}

void Slider::SetWholeNumbers(bool on) {
  const float before = value();
  whole_ = on;
  RangeChanged(before);
}

float Slider::normalizedValue() const {
  if (max_ == min_) return 0;
  // A reversed range works too: with min 10 and max 0, value 10 gives 0 and value 0 gives 1, as
  // both differences change sign.
  return Clamp01((value() - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * Clamp01(n)); }

// Clamps the raw value a template may have kept, without running onValueChanged.
void Slider::Awake() { value_ = Clamp(value_); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int axis = Axis();
  const bool rev = Reversed();
  if (Object* f = fillRect.get())
    if (UIRect* r = f->GetComponent<UIRect>()) {
      // At 0.25 the fill spans 0..0.25, or 0.75..1 when reversed. The anchors across the axis keep
      // their authored values.
      r->anchorMin[axis] = rev ? 1 - n : 0;
      r->anchorMax[axis] = rev ? 1 : n;
    }
  if (Object* h = handleRect.get())
    if (UIRect* r = h->GetComponent<UIRect>()) r->anchorMin[axis] = r->anchorMax[axis] = rev ? 1 - n : n;
}

namespace {

// The track a pointer moves along: the handle's parent, else the fill's, else the slider.
const Object& TrackOf(const Object* handle, const Object* fill, const Object& self) {
  if (handle && handle->parent()) return *handle->parent();
  if (fill && fill->parent()) return *fill->parent();
  return self;
}

}  // namespace

void Slider::FollowPointer(Vec2 screen) {
  const Object& track = TrackOf(handleRect.get(), fillRect.get(), object());
  std::optional<UiFrame> f = ComputeFrame(track, UiScreenSize(object()));
  if (!f) return;
  std::optional<Vec2> local = f->ScreenToLocal(screen);
  if (!local) return;
  const int axis = Axis();
  const float span = f->size[axis];
  // Rejects a track with no length, and a NaN one, before the division.
  if (!(std::abs(span) > 1e-6f)) return;
  // Example: on a track 200 long starting at -100, a pointer at 50 with grab offset 10 gives (50 -
  // 10 + 100) / 200 = 0.7.
  float n = ((*local)[axis] - grabOffset_ - f->min()[axis]) / span;
  if (Reversed()) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  grabOffset_ = 0;
  // Taken by the handle: keep the spot under the finger, so the value does not jump.
  if (Object* h = handleRect.get()) {
    std::optional<UiFrame> hf = ComputeFrame(*h, UiScreenSize(object()));
    const Object& track = TrackOf(h, fillRect.get(), object());
    std::optional<UiFrame> tf = ComputeFrame(track, UiScreenSize(object()));
    // A press on the handle leaves the value alone and records its distance from the handle's
    // centre. With the centre at 40 and the press at 46 the offset is 6, so a drag to 56 puts the
    // centre at 50.
    if (hf && tf && hf->Contains(e.position)) {
      auto press = tf->ScreenToLocal(e.position);
      auto centre = tf->ScreenToLocal(hf->ScreenCenter());
      if (press && centre) grabOffset_ = (*press)[Axis()] - (*centre)[Axis()];
      return;
    }
  }
  FollowPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  FollowPointer(e.position);
}

}  // namespace ks
