// The order in which the construction inserts the nodes. Inserting them in
// the caller's order makes the cost depend on that order: sorted, gridded
// or clustered input grows the triangulation from one side and every
// insertion works along its edge. Instead the nodes are renumbered along a
// Hilbert curve through their bounding box, so that nodes near in space
// are near in memory, and inserted in rounds of geometrically growing
// size, each drawn at random and walked along the curve: every round is
// spread over the whole set, and within it each node is located from the
// one inserted before, a step or two away. The expected cost is that of a
// random order, O(n log n), whatever order the caller's nodes come in.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "triangulation/triangulation.hpp"

namespace plim::tri {
namespace {

constexpr int kBits = 21;  // per coordinate at most: 63-bit curve positions

// The bits of v spread out to every third place.
std::uint64_t spread3(std::uint32_t v) {
  std::uint64_t x = v & 0x1FFFFFu;
  x = (x | x << 32) & 0x1F00000000FFFFull;
  x = (x | x << 16) & 0x1F0000FF0000FFull;
  x = (x | x << 8) & 0x100F00F00F00F00Full;
  x = (x | x << 4) & 0x10C30C30C30C30C3ull;
  x = (x | x << 2) & 0x1249249249249249ull;
  return x;
}

// Position along the Hilbert curve of the cell c, each coordinate below
// 2^bits, in 3 bits bits (the transposed form: the coordinates are turned
// into the curve's digits in place, then interleaved). Without branches:
// the bits tested are those of unrelated nodes, which no predictor guesses.
std::uint64_t hilbert(std::uint32_t x, std::uint32_t y, std::uint32_t z, int bits) {
  std::uint32_t c0 = x, c1 = y, c2 = z;
  for (int level = bits - 1; level > 0; --level) {
    const std::uint32_t p = (1u << level) - 1;
    // A set bit at the level inverts the lower bits of c0; a clear one
    // exchanges them with those of the coordinate.
    c0 ^= p & (0u - ((c0 >> level) & 1u));
    for (std::uint32_t *ci : {&c1, &c2}) {
      const std::uint32_t set = 0u - ((*ci >> level) & 1u);
      const std::uint32_t t = (c0 ^ *ci) & p;
      c0 ^= (p & set) | (t & ~set);
      *ci ^= t & ~set;
    }
  }
  c1 ^= c0;
  c2 ^= c1;
  std::uint32_t flip = 0;
  for (int level = bits - 1; level > 0; --level) {
    flip ^= ((1u << level) - 1) & (0u - ((c2 >> level) & 1u));
  }
  return spread3(c0 ^ flip) << 2 | spread3(c1 ^ flip) << 1 | spread3(c2 ^ flip);
}

struct Keyed {
  std::uint64_t key;
  std::int32_t node;
  bool operator<(const Keyed &o) const { return key != o.key ? key < o.key : node < o.node; }
};

// Sorts by key and node number: one pass of counting by the leading 16 bits,
// then each bucket (a handful of nodes on average) on its own.
void sort_keys(Buffer<Keyed> &v, int key_bits) {
  const int shift = key_bits > 16 ? key_bits - 16 : 0;
  constexpr std::size_t kBuckets = std::size_t{1} << 16;
  Buffer<std::int32_t> start(kBuckets + 1), fill(kBuckets);
  std::fill(start.begin(), start.end(), 0);
  for (const Keyed &e : v) ++start[(e.key >> shift) + 1];
  for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
  std::copy(start.begin(), start.end() - 1, fill.begin());
  Buffer<Keyed> out(v.size());
  for (const Keyed &e : v) out[fill[e.key >> shift]++] = e;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    if (start[b + 1] - start[b] > 1) std::sort(out.data() + start[b], out.data() + start[b + 1]);
  }
  v = std::move(out);
}

// A fixed 64-bit mix: the rounds are random but the same on every call.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Among nodes that share one curve cell (the run, sorted by node number),
// finds those that coincide with an earlier node: `first` becomes the
// smallest number of a node that repeats an earlier one, `of` that earlier
// node.
void find_repeats(const Keyed *run, std::size_t len, Nodes nodes, std::int32_t &first,
                  std::int32_t &of) {
  auto found = [&](std::int32_t earlier, std::int32_t later) {
    if (later < first) {
      first = later;
      of = earlier;
    }
  };
  if (len <= 16) {
    for (std::size_t i = 0; i < len; ++i) {
      const Vec3 a = nodes[run[i].node];
      for (std::size_t j = i + 1; j < len; ++j) {
        if (nodes[run[j].node] == a) {
          found(run[i].node, run[j].node);
          break;
        }
      }
    }
    return;
  }
  // Many distinct nodes in one cell: sorted by coordinates, coincident
  // nodes are neighbours, the smallest number first.
  Buffer<std::int32_t> by_place(len);
  for (std::size_t i = 0; i < len; ++i) by_place[i] = run[i].node;
  auto before = [&](std::int32_t a, std::int32_t b) {
    const Vec3 u = nodes[a], v = nodes[b];
    if (u.x != v.x) return u.x < v.x;
    if (u.y != v.y) return u.y < v.y;
    if (u.z != v.z) return u.z < v.z;
    return a < b;
  };
  std::sort(by_place.begin(), by_place.end(), before);
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (nodes[by_place[i]] == nodes[by_place[i + 1]] &&
        (i == 0 || !(nodes[by_place[i - 1]] == nodes[by_place[i]]))) {
      found(by_place[i], by_place[i + 1]);
    }
  }
}

}  // namespace

InsertionOrder insertion_order(std::int32_t n, Nodes nodes) {
  InsertionOrder out;
  // Nodes from the first with a non-finite coordinate on cannot be
  // placed; the first three are known to be finite.
  std::int32_t m = n;
  for (std::int32_t k = 4; k <= n; ++k) {
    if (!is_finite(nodes[k])) {
      m = k - 1;
      out.status = -2;
      break;
    }
  }

  // Curve cells of the bounding box, the same scale on every axis.
  Vec3 lo = nodes[1], hi = lo;
  for (std::int32_t k = 2; k <= m; ++k) {
    const Vec3 v = nodes[k];
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // Nodes on a surface fill about 4^bits of the 8^bits cells: some 64
  // cells a node leave few nodes sharing one, and nodes within a cell go
  // in the caller's order.
  int bits = 4;
  while (bits < kBits && (std::int64_t{1} << (2 * bits)) < 64 * static_cast<std::int64_t>(m))
    ++bits;
  const double top = static_cast<double>((1u << bits) - 1);
  const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  const double scale = extent > 0.0 ? top / extent : 0.0;
  auto cell = [&](double v, double origin) {
    // Within [0, top] up to rounding; NaN (an infinite coordinate among
    // the first three) goes to 0.
    const double c = (v - origin) * scale;
    return static_cast<std::uint32_t>(c >= 0.0 ? (c <= top ? c : top) : 0.0);
  };
  Buffer<Keyed> keyed(static_cast<std::size_t>(m));
  for (std::int32_t k = 1; k <= m; ++k) {
    const Vec3 v = nodes[k];
    keyed[k - 1] = {hilbert(cell(v.x, lo.x), cell(v.y, lo.y), cell(v.z, lo.z), bits), k};
  }
  sort_keys(keyed, 3 * bits);

  // Coincident nodes share a cell. The first node that repeats an earlier
  // one ends the nodes that can be triangulated.
  std::int32_t first = m + 1, of = 0;
  for (std::size_t i = 0, j; i < keyed.size(); i = j) {
    for (j = i + 1; j < keyed.size() && keyed[j].key == keyed[i].key;) ++j;
    if (j - i > 1) find_repeats(&keyed[i], j - i, nodes, first, of);
  }
  if (first <= m) {
    m = first - 1;
    out.status = of;
  }
  out.count = m;

  // Internal numbers: nodes 1, 2, 3 keep theirs (they make the first
  // triangle), the others follow in curve order.
  out.node = Buffer<std::int32_t>(static_cast<std::size_t>(m));
  std::size_t filled = 0;
  for (std::int32_t k = 1; k <= std::min(m, 3); ++k) out.node[filled++] = k;
  for (const Keyed &e : keyed) {
    if (e.node > 3 && e.node <= m) out.node[filled++] = e.node;
  }

  // Rounds: a node joins the last round with probability 1/2, the one
  // before with 1/4, and so on; the first round, of 64 to 128 nodes on
  // average, takes the rest. Within a round, nodes go in curve order.
  const std::int32_t rest = m - 3;
  int rounds = 1;
  while (rounds < 40 && (static_cast<std::int64_t>(64) << rounds) <= rest) ++rounds;
  std::int32_t round_start[41] = {};
  Buffer<std::uint8_t> round(static_cast<std::size_t>(rest > 0 ? rest : 0));
  for (std::int32_t i = 0; i < rest; ++i) {
    const std::uint64_t h = mix(static_cast<std::uint64_t>(i)) | (1ull << 63);
    const int tail = __builtin_ctzll(h);
    round[i] = static_cast<std::uint8_t>(rounds - 1 - std::min(tail, rounds - 1));
    ++round_start[round[i] + 1];
  }
  for (int r = 1; r <= rounds; ++r) round_start[r] += round_start[r - 1];
  out.sequence = Buffer<std::int32_t>(static_cast<std::size_t>(m));
  for (std::int32_t k = 1; k <= std::min(m, 3); ++k) out.sequence[k - 1] = k;
  for (std::int32_t i = 0; i < rest; ++i) out.sequence[3 + round_start[round[i]]++] = 4 + i;
  return out;
}

}  // namespace plim::tri
