// Linking a new node into the lists: inside a triangle, outside the
// boundary seeing part of it, or seeing all of it (the triangulation then
// covers the sphere).
#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

// Builds k's own circle one entry at a time; the entries need not be
// contiguous, since other lists receive entries in between.
class NewCircle {
 public:
  NewCircle(Lists t, std::int32_t &free) : t_(t), free_(free) {}
  void append(std::int32_t node) {
    t_.nbr[free_] = node;
    if (last_ == 0) {
      first_ = free_;
    } else {
      t_.next[last_] = free_;
    }
    last_ = free_;
    ++free_;
  }
  // Closes the circle; the last appended entry becomes k's last.
  void close(std::int32_t k) {
    t_.next[last_] = first_;
    t_.last[k] = last_;
  }
  std::int32_t last_entry() const { return last_; }

 private:
  Lists t_;
  std::int32_t &free_;
  std::int32_t first_ = 0, last_ = 0;
};

}  // namespace

void intadd(std::int32_t k, std::int32_t i1, std::int32_t i2, std::int32_t i3, Lists t,
            std::int32_t &free) {
  insert(k, lstptr(t.last[i1], i2, t), t, free);
  insert(k, lstptr(t.last[i2], i3, t), t, free);
  insert(k, lstptr(t.last[i3], i1, t), t, free);
  NewCircle own(t, free);
  own.append(i1);
  own.append(i2);
  own.append(i3);
  own.close(k);
}

// The visible boundary runs from i1 backwards (through negated last
// neighbours) to i2. k becomes i1's new last neighbour and the new first
// neighbour of every other visible node; the nodes strictly between i1 and
// i2 become interior.
void bdyadd(std::int32_t k, std::int32_t i1, std::int32_t i2, Lists t, std::int32_t &free) {
  NewCircle own(t, free);
  std::int32_t lp = t.last[i1];
  std::int32_t node = -t.nbr[lp];
  t.nbr[lp] = node;
  insert(-k, lp, t, free);
  t.last[i1] = free - 1;
  own.append(i1);
  for (;;) {
    lp = t.last[node];
    insert(k, lp, t, free);
    if (node == i2) break;
    own.append(node);
    const std::int32_t before = -t.nbr[lp];
    t.nbr[lp] = before;
    node = before;
  }
  own.append(-i2);
  own.close(k);
}

void covsph(std::int32_t k, std::int32_t boundary_node, Lists t, std::int32_t &free) {
  NewCircle own(t, free);
  std::int32_t node = boundary_node;
  do {
    const std::int32_t lp = t.last[node];
    insert(k, lp, t, free);
    own.append(node);
    const std::int32_t before = -t.nbr[lp];
    t.nbr[lp] = before;
    node = before;
  } while (node != boundary_node);
  own.close(k);
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

void intadd_(const int32_t *k, const int32_t *i1, const int32_t *i2, const int32_t *i3,
             int32_t *nbr, int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free) {
  intadd(*k, *i1, *i2, *i3, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

void bdyadd_(const int32_t *k, const int32_t *i1, const int32_t *i2, int32_t *nbr,
             int32_t *nbr_next, int32_t *nbr_last, int32_t *nbr_free) {
  bdyadd(*k, *i1, *i2, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

void covsph_(const int32_t *k, const int32_t *boundary_node, int32_t *nbr, int32_t *nbr_next,
             int32_t *nbr_last, int32_t *nbr_free) {
  covsph(*k, *boundary_node, Lists(nbr, nbr_next, nbr_last), *nbr_free);
}

}  // extern "C"
