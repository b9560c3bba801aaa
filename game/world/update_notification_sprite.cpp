/*
 * Overwrites the sprite of the Image on the same object at each enable, so a changed icon lasts
 * only until the next showing.
 */
#include "game/world/update_notification_sprite.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"

namespace ks {

void UpdateNotificationSprite::OnEnable() {
  UIImage* image = GetComponent<UIImage>();
  // A missing Image is an error, not a silent skip.
  if (!image) throw MissingObject(Cat(gameObject()->Path(), " has no Image"));
  image->sprite = DefaultIcon;
}

void UpdateNotificationSprite::Reflect(ClassBuilder<UpdateNotificationSprite>& c) {
  c.Field("DefaultIcon", &UpdateNotificationSprite::DefaultIcon);
}
KS_DEFINE_COMPONENT(UpdateNotificationSprite)

}  // namespace ks
