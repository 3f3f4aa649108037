/* Triangulation of points on the sphere: the Delaunay triangulation of
 * random nodes, its triangle list, the Voronoi regions, areas and
 * nearest-node queries, each checked against what it must satisfy.
 *
 *   triangulation [n]     n random nodes (default 2000, at least 100)
 *
 * Checks: the triangle list has Euler's count 2n - 4 of counterclockwise
 * triangles whose neighbour links are mutual; no node lies inside the
 * circumcircle of any triangle (brute force); the triangle areas and the
 * Voronoi region areas both add up to 4 pi; every Voronoi vertex is as
 * far from its triangle's three nodes as the circumradius says; the
 * nearest node of random points equals a brute-force search. Prints one
 * line a check and returns 1 if any fails. Plain C99; links only libplim. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "plim.h"

static const double kPi = 3.14159265358979323846;

/* A small linear congruential generator in [0, 1): the same nodes on every
 * machine. */
static double uniform01(unsigned long long *state) {
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(*state >> 11) / 9007199254740992.0;
}

static double dot(const double *a, const double *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static int report(const char *what, int ok) {
  printf("%-58s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int main(int argc, char **argv) {
  int32_t n = argc > 1 ? (int32_t)atoi(argv[1]) : 2000;
  int32_t i, k, t, nt = 0, nb = 0, na = 0, status = 0, nrow = 6, ncol = 0, free_entry = 0;
  int failures = 0;
  unsigned long long state = 2024;
  double *lat, *lon, *x, *y, *z, *xc, *yc, *zc, *rc;
  int32_t *nbr, *next, *last, *near_node, *near_next, *ltri, *listc, *bnodes, *next_v;
  double *near_dist;
  if (n < 100) n = 100; /* so that they cover the sphere, as the checks assume */

  /* The arrays, sized exactly as the header states. */
  lat = malloc(sizeof(double) * n);
  lon = malloc(sizeof(double) * n);
  x = malloc(sizeof(double) * n);
  y = malloc(sizeof(double) * n);
  z = malloc(sizeof(double) * n);
  nbr = malloc(sizeof(int32_t) * 6 * (n - 2));
  next = malloc(sizeof(int32_t) * 6 * (n - 2));
  last = malloc(sizeof(int32_t) * n);
  near_node = malloc(sizeof(int32_t) * n);
  near_next = malloc(sizeof(int32_t) * n);
  near_dist = malloc(sizeof(double) * n);
  ltri = malloc(sizeof(int32_t) * 6 * (2 * n - 4));
  listc = malloc(sizeof(int32_t) * 6 * (n - 2));
  next_v = malloc(sizeof(int32_t) * 6 * (n - 2));
  bnodes = malloc(sizeof(int32_t) * n);
  xc = malloc(sizeof(double) * (2 * n - 4));
  yc = malloc(sizeof(double) * (2 * n - 4));
  zc = malloc(sizeof(double) * (2 * n - 4));
  rc = malloc(sizeof(double) * (2 * n - 4));
  if (!lat || !lon || !x || !y || !z || !nbr || !next || !last || !near_node || !near_next ||
      !near_dist || !ltri || !listc || !next_v || !bnodes || !xc || !yc || !zc || !rc) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }

  /* Nodes uniform on the sphere, from latitude and longitude. */
  for (i = 0; i < n; ++i) {
    lat[i] = asin(2.0 * uniform01(&state) - 1.0);
    lon[i] = 2.0 * kPi * uniform01(&state) - kPi;
  }
  trans_(&n, lat, lon, x, y, z);

  /* The triangulation. */
  trmesh_(&n, x, y, z, nbr, next, last, &free_entry, near_node, near_next, near_dist, &status);
  printf("trmesh_ of %d nodes: status %d\n", (int)n, (int)status);
  if (status != 0) return 1;
  bnodes_(&n, nbr, next, last, bnodes, &nb, &na, &nt);
  if (report("the nodes cover the sphere: no boundary, 3n - 6 arcs", nb == 0 && na == 3 * n - 6)) {
    return 1;
  }

  /* The triangle list: row i of triangle t (both from 1) is
   * ltri[nrow * (t - 1) + i - 1]. */
  trlist_(&n, nbr, next, last, &nrow, &nt, ltri, &status);
  failures += report("trlist_: 2n - 4 triangles (Euler)", status == 0 && nt == 2 * n - 4);
  {
    int ok = 1;
    for (t = 1; t <= nt; ++t) {
      const int32_t *row = ltri + nrow * (t - 1);
      double a[3], b[3], c[3], bxc[3];
      int side;
      a[0] = x[row[0] - 1], a[1] = y[row[0] - 1], a[2] = z[row[0] - 1];
      b[0] = x[row[1] - 1], b[1] = y[row[1] - 1], b[2] = z[row[1] - 1];
      c[0] = x[row[2] - 1], c[1] = y[row[2] - 1], c[2] = z[row[2] - 1];
      bxc[0] = b[1] * c[2] - b[2] * c[1];
      bxc[1] = b[2] * c[0] - b[0] * c[2];
      bxc[2] = b[0] * c[1] - b[1] * c[0];
      if (dot(a, bxc) <= 0.0 || row[0] > row[1] || row[0] > row[2]) ok = 0;
      /* The neighbour across each side lists t among its own. */
      for (side = 0; side < 3; ++side) {
        const int32_t u = row[3 + side];
        const int32_t *other = ltri + nrow * (u - 1);
        if (u < 1 || u > nt || (other[3] != t && other[4] != t && other[5] != t)) ok = 0;
      }
    }
    failures += report("trlist_: rows counterclockwise, smallest first, links mutual", ok);
  }

  /* Areas of the triangles, and the empty-circumcircle property of each
   * against every node. */
  {
    double total = 0.0;
    int empty = 1;
    for (t = 1; t <= nt; ++t) {
      const int32_t *row = ltri + nrow * (t - 1);
      double v[3][3], centre[3], radius;
      int j;
      for (j = 0; j < 3; ++j) {
        v[j][0] = x[row[j] - 1];
        v[j][1] = y[row[j] - 1];
        v[j][2] = z[row[j] - 1];
      }
      total += areas_(v[0], v[1], v[2]);
      circum_(v[0], v[1], v[2], centre, &status);
      if (status != 0) empty = 0;
      radius = dot(centre, v[0]); /* cosine of the circumradius */
      for (k = 0; k < n; ++k) {
        const double node[3] = {x[k], y[k], z[k]};
        if (dot(centre, node) > radius + 1e-12) empty = 0;
      }
    }
    printf("  sum of triangle areas %.15f, 4 pi %.15f\n", total, 4.0 * kPi);
    failures += report("areas_: the triangles cover 4 pi", fabs(total - 4.0 * kPi) < 1e-9);
    failures += report("no node inside any circumcircle (brute force)", empty);
  }

  /* Voronoi regions. crlist_ rewrites nbr_next and nbr_free where there
   * is a boundary: it gets copies. */
  for (i = 0; i < 6 * (n - 2); ++i) next_v[i] = next[i];
  {
    int32_t free_v = free_entry, lastc_dummy = 0;
    double total = 0.0, worst = 0.0;
    crlist_(&n, &ncol, x, y, z, nbr, last, next_v, &free_v, &lastc_dummy, listc, &nb, xc, yc, zc,
            rc, &status);
    failures += report("crlist_: status 0, no pseudo-triangles", status == 0 && nb == 0);
    /* Vertex t is as far from its triangle's nodes as rc[t] says. */
    for (t = 1; t <= nt; ++t) {
      const int32_t *row = ltri + nrow * (t - 1);
      const double c[3] = {xc[t - 1], yc[t - 1], zc[t - 1]};
      int j;
      for (j = 0; j < 3; ++j) {
        const double v[3] = {x[row[j] - 1], y[row[j] - 1], z[row[j] - 1]};
        const double err = fabs(acos(fmin(1.0, dot(c, v))) - rc[t - 1]);
        if (err > worst) worst = err;
      }
    }
    printf("  largest circumradius error %.3g\n", worst);
    failures += report("crlist_: circumradii match the vertices", worst < 1e-7);
    /* Region of node k: the vertices listc[lp] round k's list, in order. */
    for (k = 1; k <= n; ++k) {
      const double node[3] = {x[k - 1], y[k - 1], z[k - 1]};
      int32_t lp = last[k - 1];
      do {
        const int32_t v1 = listc[lp - 1], v2 = listc[next_v[lp - 1] - 1];
        const double a[3] = {xc[v1 - 1], yc[v1 - 1], zc[v1 - 1]};
        const double b[3] = {xc[v2 - 1], yc[v2 - 1], zc[v2 - 1]};
        total += areas_(node, a, b);
        lp = next_v[lp - 1];
      } while (lp != last[k - 1]);
    }
    printf("  sum of Voronoi region areas %.15f\n", total);
    failures += report("Voronoi regions cover 4 pi", fabs(total - 4.0 * kPi) < 1e-9);
  }

  /* Nearest nodes of random points, each search started at the previous
   * answer, against a brute-force search. */
  {
    int32_t start = 1, found;
    int q, agree = 1;
    for (q = 0; q < 1000; ++q) {
      double p[3], la = asin(2.0 * uniform01(&state) - 1.0), lo = 2.0 * kPi * uniform01(&state);
      double arc = -1.0, best = -2.0;
      int32_t brute = 0;
      p[0] = cos(la) * cos(lo);
      p[1] = cos(la) * sin(lo);
      p[2] = sin(la);
      found = nearnd_(p, &start, &n, x, y, z, nbr, next, last, &arc);
      for (k = 0; k < n; ++k) {
        const double node[3] = {x[k], y[k], z[k]};
        if (dot(p, node) > best) {
          best = dot(p, node);
          brute = k + 1;
        }
      }
      if (found != brute || fabs(arc - acos(fmin(1.0, best))) > 1e-12) agree = 0;
      start = found;
    }
    failures += report("nearnd_: 1000 random points, the brute-force nearest node", agree);
  }

  free(lat), free(lon), free(x), free(y), free(z), free(nbr), free(next), free(last);
  free(near_node), free(near_next), free(near_dist), free(ltri), free(listc), free(next_v);
  free(bnodes), free(xc), free(yc), free(zc), free(rc);
  printf("%s\n", failures ? "some checks FAILED" : "all checks passed");
  return failures ? 1 : 0;
}
