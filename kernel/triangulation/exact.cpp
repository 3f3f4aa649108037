// Exact signs of the two determinants, for the cases where the rounded
// value cannot decide: every product and sum is carried without error as
// an expansion, a sum of doubles whose bits do not overlap, so that its
// largest component has the sign of the exact value. (Error-free sums and
// products need this file to be compiled without contraction, as the
// whole triangulation is.)
#include "triangulation/geometry.hpp"

namespace plim::tri {
namespace {

// a + b = s + e exactly.
inline void two_sum(double a, double b, double &s, double &e) {
  s = a + b;
  const double bv = s - a, av = s - bv;
  e = (a - av) + (b - bv);
}

// a = hi + lo with hi holding the upper 26 bits of the significand.
inline void split(double a, double &hi, double &lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

// a b = p + e exactly (barring overflow and underflow).
inline void two_product(double a, double b, double &p, double &e) {
  p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  e = al * bl - (((p - ah * bh) - al * bh) - ah * bl);
}

// A sum of up to N doubles kept exactly, components in increasing order of
// magnitude, zeros dropped.
template <int N>
class Expansion {
 public:
  void add(double b) {
    double q = b;
    int m = 0;
    for (int i = 0; i < n_; ++i) {
      double s, e;
      two_sum(q, c_[i], s, e);
      if (e != 0.0) c_[m++] = e;
      q = s;
    }
    if (q != 0.0) c_[m++] = q;  // (a NaN is kept, and shows in the value)
    n_ = m;
  }
  // x y z, exactly.
  void add_product(double x, double y, double z) {
    double p, e, pp, pe, ep, ee;
    two_product(x, y, p, e);
    two_product(p, z, pp, pe);
    two_product(e, z, ep, ee);
    add(ee);
    add(ep);
    add(pe);
    add(pp);
  }
  // The largest component: its sign is the sign of the exact value (the
  // others together are smaller than its lowest bit), and it is zero
  // exactly when the value is. A rounded sum of the components could round
  // to zero.
  double value() const { return n_ > 0 ? c_[n_ - 1] : 0.0; }

 private:
  double c_[N];
  int n_ = 0;
};

// The six signed products of a . (b x c) over coordinate arrays, each
// coordinate a sum of `Parts` doubles.
template <int Parts, class E>
void add_determinant(const double (&a)[3][Parts], const double (&b)[3][Parts],
                     const double (&c)[3][Parts], E &sum) {
  static constexpr int kTerms[6][4] = {{0, 1, 2, 1},  {0, 2, 1, -1}, {1, 2, 0, 1},
                                       {1, 0, 2, -1}, {2, 0, 1, 1},  {2, 1, 0, -1}};
  for (const auto &t : kTerms) {
    for (int i = 0; i < Parts; ++i) {
      for (int j = 0; j < Parts; ++j) {
        for (int k = 0; k < Parts; ++k) {
          const double x = a[t[0]][i], y = b[t[1]][j], z = c[t[2]][k];
          sum.add_product(t[3] > 0 ? x : -x, y, z);
        }
      }
    }
  }
}

}  // namespace

double orient_exact(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
  const double pa[3][1] = {{a.x}, {a.y}, {a.z}}, pb[3][1] = {{b.x}, {b.y}, {b.z}},
               pc[3][1] = {{c.x}, {c.y}, {c.z}};
  Expansion<6 * 4 + 1> sum;
  add_determinant(pa, pb, pc, sum);
  return sum.value();
}

double orient_relative_exact(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &o) {
  // Each difference exactly, as a rounded part and its error.
  auto diff = [](const Vec3 &v, const Vec3 &w, double(&out)[3][2]) {
    two_sum(v.x, -w.x, out[0][1], out[0][0]);
    two_sum(v.y, -w.y, out[1][1], out[1][0]);
    two_sum(v.z, -w.z, out[2][1], out[2][0]);
  };
  double da[3][2], db[3][2], dc[3][2];
  diff(a, o, da);
  diff(b, o, db);
  diff(c, o, dc);
  // Nearby nodes (those whose circle tests come this far) mostly differ by
  // exact doubles: then the determinant of three vectors of doubles.
  bool exact_differences = true;
  for (int i = 0; i < 3; ++i) {
    exact_differences &= da[i][0] == 0.0 && db[i][0] == 0.0 && dc[i][0] == 0.0;
  }
  if (exact_differences) {
    return orient_exact({da[0][1], da[1][1], da[2][1]}, {db[0][1], db[1][1], db[2][1]},
                        {dc[0][1], dc[1][1], dc[2][1]});
  }
  Expansion<6 * 8 * 4 + 1> sum;
  add_determinant(da, db, dc, sum);
  return sum.value();
}

}  // namespace plim::tri
