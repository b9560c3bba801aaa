#include "engine/core/callback_list.h"

#include <algorithm>

namespace ks {

namespace {
// extra_ is folded into main_ past this size: it keeps each out-of-place insertion (a shift of
// extra_) cheap, and folding (a pass over main_) rare.
constexpr std::size_t kExtraLimit = 256;
}  // namespace

CallbackList::Entry* CallbackList::Find(std::vector<Entry>& v, const Entry& key) {
  auto it = std::lower_bound(v.begin(), v.end(), key, Before);
  return it != v.end() && it->order == key.order && it->seq == key.seq ? &*it : nullptr;
}

void CallbackList::Insert(Component* c, int order, uint64_t seq) {
  const Entry e{order, seq, c};
  // A component enabled again takes back the slot it had (a walk reaches it if that slot is
  // still ahead).
  Entry* slot = Find(main_, e);
  if (!slot) slot = Find(extra_, e);
  if (slot) {
    if (slot->c) return;  // listed already
    slot->c = c;
    --holes_;
    ++count_;
    return;
  }
  ++count_;
  if (walks_.empty() && (main_.empty() || Before(main_.back(), e))) {
    main_.push_back(e);
    return;
  }
  auto it = std::upper_bound(extra_.begin(), extra_.end(), e, Before);
  extra_.insert(it, e);
  // A walk that has gone past the new entry's place must not reach it; one that has not will.
  for (Walk& w : walks_)
    if (w.started && Before(e, w.last)) ++w.extra;
  if (walks_.empty() && extra_.size() > kExtraLimit) Fold();
}

void CallbackList::Erase(Component* c, int order, uint64_t seq) {
  const Entry key{order, seq, c};
  Entry* slot = Find(main_, key);
  if (!slot || slot->c != c) slot = Find(extra_, key);
  if (!slot || slot->c != c) return;
  slot->c = nullptr;
  ++holes_;
  --count_;
}

bool CallbackList::Contains(const Component* c, int order, uint64_t seq) const {
  const Entry key{order, seq, nullptr};
  for (const std::vector<Entry>* v : {&main_, &extra_}) {
    auto it = std::lower_bound(v->begin(), v->end(), key, Before);
    if (it != v->end() && it->order == order && it->seq == seq) return it->c == c;
  }
  return false;
}

Component* CallbackList::Next(std::size_t walk) {
  Walk& w = walks_[walk];
  for (;;) {
    const bool inMain = w.main < main_.size(), inExtra = w.extra < extra_.size();
    if (!inMain && !inExtra) return nullptr;
    const Entry& e = inMain && (!inExtra || Before(main_[w.main], extra_[w.extra])) ? main_[w.main++] : extra_[w.extra++];
    w.last = e;
    w.started = true;
    if (e.c) return e.c;
  }
}

void CallbackList::Tidy() {
  const std::size_t slots = main_.size() + extra_.size();
  if (holes_ * 4 > slots || extra_.size() * 16 > main_.size() + kExtraLimit) Fold();
}

void CallbackList::Fold() {
  std::vector<Entry> merged;
  merged.reserve(count_);
  auto live = [](const Entry& e) { return e.c != nullptr; };
  auto a = main_.begin(), b = extra_.begin();
  while (a != main_.end() || b != extra_.end()) {
    const bool takeA = b == extra_.end() || (a != main_.end() && Before(*a, *b));
    const Entry& e = takeA ? *a++ : *b++;
    if (live(e)) merged.push_back(e);
  }
  main_.swap(merged);
  extra_.clear();
  holes_ = 0;
}

}  // namespace ks
