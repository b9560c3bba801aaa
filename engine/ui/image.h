// UIImage (registered as "Image"): a sprite or a plain colour over the element's rectangle.
// Simple stretches the sprite (or fits it with preserveAspect), Sliced keeps the sprite's
// nine-slice borders at their size, Filled shows a part of it: a horizontal or vertical strip
// or a radial sweep, by fillAmount. fillAmount always lies within 0..1: the setter, the
// reflected field (scene files, animation tracks "Image.fillAmount", the harness) and
// therefore every reader see the clamped value.
#pragma once
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace ks {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <> struct EnumNames<ImageType> {
  static std::vector<std::string> Get() { return {"Simple", "Sliced", "Filled"}; }
};
template <> struct EnumNames<FillMethod> {
  static std::vector<std::string> Get() { return {"Horizontal", "Vertical", "Radial360"}; }
};

class UIImage : public Graphic {
  KS_COMPONENT(UIImage, Graphic)

public:
  std::shared_ptr<Sprite> sprite;
  // Named so that it does not collide with a scene entry's "type" (the class name).
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a value that is not a number counts as 0.
  void SetFillAmount(float amount);

  void Populate(UiGeometry& out, const UiFrame& frame, UiPaintContext& ctx) override;

  static void AddProperties(ClassInfo& c);

private:
  float fillAmount_ = 1;
};

}  // namespace ks
