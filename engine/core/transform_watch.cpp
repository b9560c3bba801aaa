#include "engine/core/transform_watch.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace ks {

TransformWatch::~TransformWatch() {
  for (Object* o : moved_)
    if (o) o->watchSlot_ = kNotListed;
}

void TransformWatch::Watch(Object& o) {
  if (o.watch_ && o.watch_ != this) {
    Log::Error("TransformWatch: ", o.Path(), " is watched for another module already");
    return;
  }
  o.watch_ = this;
  ++o.watchCount_;
  // A change is listed when it bumps the version; one made before watching may have bumped it
  // already, and the walk of the next change would stop above it.
  o.MarkVersionSeen();
}

void TransformWatch::Unwatch(Object& o) {
  if (o.watch_ != this || o.watchCount_ == 0) {
    Log::Error("TransformWatch: ", o.Path(), " is unwatched more often than it was watched");
    return;
  }
  if (--o.watchCount_ > 0) return;
  if (o.watchSlot_ != kNotListed) Drop(o);
  o.watch_ = nullptr;
}

void TransformWatch::Take(std::vector<Object*>& out) {
  out.clear();
  out.reserve(listed_);
  for (Object* o : moved_) {
    if (!o) continue;
    o->watchSlot_ = kNotListed;
    o->MarkVersionSeen();  // so that its next change lists it again
    out.push_back(o);
  }
  moved_.clear();
  listed_ = 0;
}

void TransformWatch::Moved(Object& o) {
  o.watchSlot_ = uint32_t(moved_.size());
  moved_.push_back(&o);
  ++listed_;
}

void TransformWatch::Drop(Object& o) {
  moved_[o.watchSlot_] = nullptr;
  o.watchSlot_ = kNotListed;
  --listed_;
}

}  // namespace ks
