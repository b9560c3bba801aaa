// Slider: a value between minValue and maxValue (whole numbers if asked), set by dragging
// its handle or tapping its track, or by SetValue (also the operation "SetValue", which the
// harness uses). Each change runs onValueChanged, whose bindings get the value or, for an
// object or component parameter, the slider itself. The fill and handle rectangles follow
// the value through their anchors. Changing the range re-clamps the value (and reports the
// change). Reads of the reflected "value" field are always within range.
#pragma once
#include "engine/data/binding.h"
#include "engine/ui/selectable.h"

namespace ks {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <> struct EnumNames<SliderDirection> {
  static std::vector<std::string> Get() { return {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}; }
};

class Slider : public Selectable {
  KS_COMPONENT(Slider, Selectable)

public:
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<Object> fillRect;    // stretched from the start to the value
  Ref<Object> handleRect;  // placed at the value; its parent is the track that taps and drags map onto
  Event onValueChanged;

  float value() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void Awake() override;
  void OnEnable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  unsigned HandledPointerEvents() const override { return Selectable::HandledPointerEvents() | kPointerDrag; }

  static void AddProperties(ClassInfo& c);

private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void Set(float v, bool notify, float before);
  void RangeChanged(float before);
  void UpdateVisuals();
  // The slider's axis and whether it runs backwards along it.
  int Axis() const { return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom; }
  bool Reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }
  void FollowPointer(Vec2 screen);

  float min_ = 0, max_ = 1;
  bool whole_ = false;
  float value_ = 0;
  float grabOffset_ = 0;  // along the axis, in the track's units: where on the handle it was taken
};

}  // namespace ks
