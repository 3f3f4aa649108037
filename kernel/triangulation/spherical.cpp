// Geometry on the unit sphere: areas of triangles, the intersection of a
// segment with a plane through the origin, point-in-region tests and
// conversion between latitude and longitude and Cartesian coordinates.
#include <cmath>

#include "plim.h"
#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

inline double clamped(double c) { return c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c; }

inline Vec3 normalised(const Vec3 &v) {
  const double r = std::sqrt(dot(v, v));
  return {v.x / r, v.y / r, v.z / r};
}

}  // namespace

// Girard: the sum of the interior angles less pi. The angle at each vertex
// is the one between the normals of the two great circles through it.
double areas(const Vec3 &t1, const Vec3 &t2, const Vec3 &t3) {
  const Vec3 u12 = cross(t1, t2), u23 = cross(t2, t3), u31 = cross(t3, t1);
  if (is_zero(u12) || is_zero(u23) || is_zero(u31)) return 0.0;
  const Vec3 n12 = normalised(u12), n23 = normalised(u23), n31 = normalised(u31);
  const double a1 = std::acos(-clamped(dot(n12, n31)));
  const double a2 = std::acos(-clamped(dot(n23, n12)));
  const double a3 = std::acos(-clamped(dot(n31, n23)));
  const double area = a1 + a2 + a3 - M_PI;
  return area < 0.0 ? 0.0 : area;
}

std::int32_t intrsc(const Vec3 &p1, const Vec3 &p2, const Vec3 &cn, Vec3 &p) {
  const double d1 = dot(cn, p1), d2 = dot(cn, p2);
  if (d1 == d2) return 1;
  const double t = d1 / (d1 - d2);
  const Vec3 q = p1 + t * (p2 - p1);
  if (is_zero(q)) return 2;
  p = normalised(q);
  return 0;
}

// The region lies left of the closed polygon listv[1..nv]. A reference
// point q just inside one edge is taken as inside; counting the crossings
// of the arc from q to p decides p, and the crossings nearest q and nearest
// p confirm q and p against the edges' directions.
std::int32_t inside(const Vec3 &p, std::int32_t lv, Nodes polygon, std::int32_t nv,
                    const std::int32_t *listv, std::int32_t &status) {
  if (nv < 3 || lv < nv) {
    status = 1;
    return 0;
  }
  for (std::int32_t i = 0; i < nv; ++i) {
    if (listv[i] < 1 || listv[i] > lv) {
      status = 2;
      return 0;
    }
  }
  auto vertex = [&](std::int32_t i) { return polygon[listv[i - 1]]; };  // i in 1..nv
  for (std::int32_t edge = 1; edge <= nv; ++edge) {
    const Vec3 e1 = vertex(edge), e2 = vertex(edge < nv ? edge + 1 : 1);
    const Vec3 en = cross(e1, e2);
    if (is_zero(en)) continue;
    const double en_norm = std::sqrt(dot(en, en));
    const Vec3 q = normalised(e1 + e2 + (0.001 / en_norm) * en);
    const Vec3 cn = cross(q, p);
    if (is_zero(cn)) continue;
    // Walk every edge, the closing one first.
    const Vec3 towards_p = cross(cn, q), towards_q = cross(p, cn);
    int crossings = 0;
    bool even = true, q_inside = true, p_inside = true;
    double nearest_q = -2.0, nearest_p = -2.0;
    Vec3 v1 = vertex(nv);
    bool left1 = dot(cn, v1) > 0.0;
    for (std::int32_t k = 1; k <= nv; ++k) {
      const Vec3 v2 = vertex(k);
      const bool left2 = dot(cn, v2) > 0.0;
      if (left1 != left2) {
        ++crossings;
        Vec3 b;
        if (intrsc(v1, v2, cn, b) == 0 && dot(b, towards_p) > 0.0 && dot(b, towards_q) > 0.0) {
          even = !even;
          const double bq = dot(q, b), bp = dot(p, b);
          if (bq > nearest_q) {
            nearest_q = bq;
            q_inside = left2;
          }
          if (bp > nearest_p) {
            nearest_p = bp;
            p_inside = left1;
          }
        }
      }
      v1 = v2;
      left1 = left2;
    }
    if (crossings % 2 != 0 || !q_inside) continue;  // another q
    if (p_inside != even) {
      status = 3;
      return 0;
    }
    status = 0;
    return even ? 1 : 0;
  }
  status = 4;
  return 0;
}

}  // namespace plim::tri

using namespace plim::tri;

extern "C" {

double areas_(const double *t1, const double *t2, const double *t3) {
  return areas(load(t1), load(t2), load(t3));
}

void intrsc_(const double *p1, const double *p2, const double *cn, double *p, int32_t *status) {
  Vec3 q;
  *status = intrsc(load(p1), load(p2), load(cn), q);
  if (*status == 0) save(q, p);
}

int32_t inside_(const double *p, const int32_t *lv, const double *xv, const double *yv,
                const double *zv, const int32_t *nv, const int32_t *listv, int32_t *status) {
  return inside(load(p), *lv, Nodes{xv, yv, zv}, *nv, listv, *status);
}

void trans_(const int32_t *n, const double *lat, const double *lon, double *x, double *y,
            double *z) {
  for (int32_t k = 0; k < *n; ++k) {
    const double c = std::cos(lat[k]);
    x[k] = c * std::cos(lon[k]);
    y[k] = c * std::sin(lon[k]);
    z[k] = std::sin(lat[k]);
  }
}

void scoord_(const double *px, const double *py, const double *pz, double *lat, double *lon,
             double *pnrm) {
  const double x = *px, y = *py, z = *pz;
  const double r = std::sqrt(x * x + y * y + z * z);
  *pnrm = r;
  *lon = (x != 0.0 || y != 0.0) ? std::atan2(y, x) : 0.0;
  *lat = r != 0.0 ? std::asin(z / r) : 0.0;
}

}  // extern "C"
