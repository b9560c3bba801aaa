// The components that one per-frame callback (fixed update, update, late update, GUI pass)
// reaches, in execution order and then creation order. The engine keeps one list per callback
// up to date as components start, are enabled or disabled, change activity and are destroyed,
// so that a frame visits the components with something to do instead of walking them all.
//
// A list may change while it is walked, because a callback enables, disables or destroys
// other components: an entry added after the one that is running is reached in the same walk,
// one added before it waits for the next walk, and an entry removed is not reached again.
// Walks may nest (each keeps its own place).
//
// Depends on the standard library only; never calls into a component or reads its state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ks {

class Component;

class CallbackList {
public:
  // `order` and `seq` are the component's execution order and creation number. Together they
  // are the entry's place and name it uniquely; they must not change while it is listed.
  void Insert(Component* c, int order, uint64_t seq);
  void Erase(Component* c, int order, uint64_t seq);
  bool Contains(const Component* c, int order, uint64_t seq) const;

  // Calls fn(Component*) for each entry in place order, following changes made meanwhile.
  template <class F> void ForEach(F&& fn) {
    if (walks_.empty()) Tidy();
    walks_.push_back({});
    const std::size_t w = walks_.size() - 1;
    struct Pop {
      std::vector<Walk>& walks;
      ~Pop() { walks.pop_back(); }
    } pop{walks_};
    while (Component* c = Next(w)) fn(c);
  }

  std::size_t size() const { return count_; }

private:
  struct Entry {
    int order;
    uint64_t seq;
    Component* c;  // null once erased: the slot keeps its place until the list is tidied
  };
  static bool Before(const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; }
  // A walk's place: the first entries of each vector not reached yet, and the last one reached.
  struct Walk {
    std::size_t main = 0;
    std::size_t extra = 0;
    bool started = false;
    Entry last{};
  };

  Component* Next(std::size_t walk);
  static Entry* Find(std::vector<Entry>& v, const Entry& key);
  // Between walks: drops erased slots and merges extra_ into main_ once either has grown.
  void Tidy();
  void Fold();

  // Both sorted. New entries are appended to main_ when they come last (the usual case:
  // the newest component of the highest order); the others wait in extra_, which a walk
  // merges on the fly, until the next tidying folds them into main_.
  std::vector<Entry> main_;
  std::vector<Entry> extra_;
  std::size_t holes_ = 0;  // erased slots in main_ and extra_
  std::size_t count_ = 0;  // live entries
  std::vector<Walk> walks_;
};

}  // namespace ks
