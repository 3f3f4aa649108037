// Vector registers of one instruction set, for the node kernels compiled
// once per set (node_kernels.hpp). Each set is a small type of static
// functions over its register type: L doubles per register, loads and
// stores of the first `count` lanes (the others read as zero and are left
// alone; load_ending reads the register that ends at lane count - 1 and
// moves its lanes down, load_lanes and store_lanes move a range of lanes), fused
// multiply-add where the set has it, broadcast, the doubling of window
// values to (re, im) pairs, and the sum of the (re, im) pairs of a register.
//
// Everything here has internal linkage: a translation unit built for one
// set must not lend a function to the rest of the library, which may run
// on a processor without it.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace plim::fast {
namespace {

// The address base + offset, which may lie outside the array at base: only
// lanes inside it are read.
inline const double *lane_zero(const double *base, std::int64_t offset) {
  return reinterpret_cast<const double *>(reinterpret_cast<std::uintptr_t>(base) +
                                          static_cast<std::intptr_t>(offset) * 8);
}
inline double *lane_zero(double *base, std::int64_t offset) {
  return const_cast<double *>(lane_zero(static_cast<const double *>(base), offset));
}

#if defined(__AVX512F__)
// 512-bit registers: eight doubles, four (re, im) pairs.
struct Isa {
  using V = __m512d;
  static constexpr int L = 8;
  static constexpr int kVectorRegs = 32;
  static inline __mmask8 lanes(int count) {
    return static_cast<__mmask8>(count >= 8 ? 0xff : (1u << count) - 1u);
  }
  static inline V zero() { return _mm512_setzero_pd(); }
  static inline V set1(double a) { return _mm512_set1_pd(a); }
  static inline V load(const double *p) { return _mm512_loadu_pd(p); }
  // Half a register (the tail of a row of W = 2 mod 4 points) moves as a
  // 256-bit value; a masked store costs more. (The masked forms of the
  // casts: GCC 12 warns of the undefined source register of the plain
  // ones.)
  static inline V load(const double *p, int count) {
    if (count == 4)
      return _mm512_maskz_insertf64x4(0xff, _mm512_setzero_pd(), _mm256_loadu_pd(p), 0);
    return _mm512_maskz_loadu_pd(lanes(count), p);
  }
  // The first `count` lanes from p, reading only p + count - 8 .. p + count
  // - 1: a masked load whose masked-off lanes reach into the next cache line
  // waits for that line as well (a line the node loops have not fetched).
  static inline V load_ending(const double *p, int count) {
    if (count >= 8) return load(p);
    if (count == 4) return load(p, 4);
    const __m512i index =
        _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(8 - count));
    return _mm512_maskz_permutexvar_pd(lanes(count), index, _mm512_loadu_pd(p + count - 8));
  }
  // Lanes lo .. hi-1 from base + offset + lane, the others zero and not
  // read (the address of lane 0 may lie before base).
  static inline __mmask8 lane_range(int lo, int hi) {
    const unsigned below_hi = hi >= 8 ? 0xffu : hi <= 0 ? 0u : (1u << hi) - 1u;
    const unsigned below_lo = lo >= 8 ? 0xffu : lo <= 0 ? 0u : (1u << lo) - 1u;
    return static_cast<__mmask8>(below_hi & ~below_lo);
  }
  static inline V load_lanes(const double *base, std::int64_t offset, int lo, int hi) {
    return _mm512_maskz_loadu_pd(lane_range(lo, hi), lane_zero(base, offset));
  }
  // Lanes lo .. hi-1 of v to base + offset + lane, the others not written.
  static inline void store_lanes(double *base, std::int64_t offset, int lo, int hi, V v) {
    _mm512_mask_storeu_pd(lane_zero(base, offset), lane_range(lo, hi), v);
  }
  static inline void store(double *p, V v) { _mm512_storeu_pd(p, v); }
  static inline void store(double *p, V v, int count) {
    if (count == 4)
      _mm256_storeu_pd(p, _mm512_maskz_extractf64x4_pd(0xf, v, 0));
    else
      _mm512_mask_storeu_pd(p, lanes(count), v);
  }
  static inline V add(V a, V b) { return _mm512_add_pd(a, b); }
  static inline V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static inline V fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
  // The complex value at p in every pair.
  static inline V pair_at(const double *p) {
    return _mm512_maskz_broadcast_f64x2(0xff, _mm_loadu_pd(p));
  }
  // Lanes 4h .. 4h+3 of w, each twice: the window values of four points
  // for their (re, im) pairs.
  static inline V doubled(V w, int h) {
    const __m512i lo = _mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0);
    const __m512i hi = _mm512_set_epi64(7, 7, 6, 6, 5, 5, 4, 4);
    // (The masked forms: GCC 12 warns of the undefined source register of
    // the plain ones.)
    return _mm512_maskz_permutexvar_pd(0xff, h ? hi : lo, w);
  }
  static constexpr int kPointsPerRegister = 4;  // (re, im) pairs per register
  // The sum of the four (re, im) pairs.
  static inline void sum_pairs(V v, double *re, double *im) {
    const __m256d h = _mm256_add_pd(_mm512_maskz_extractf64x4_pd(0xf, v, 0),
                                    _mm512_maskz_extractf64x4_pd(0xf, v, 1));
    const __m128d q = _mm_add_pd(_mm256_castpd256_pd128(h), _mm256_extractf128_pd(h, 1));
    *re = _mm_cvtsd_f64(q);
    *im = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
  }
};
#elif defined(__AVX2__) && defined(__FMA__)
// 256-bit registers: four doubles, two (re, im) pairs.
struct Isa {
  using V = __m256d;
  static constexpr int L = 4;
  static constexpr int kVectorRegs = 16;
  static inline __m256i lanes(int count) {
    const __m256i index = _mm256_set_epi64x(3, 2, 1, 0);
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), index);
  }
  static inline V zero() { return _mm256_setzero_pd(); }
  static inline V set1(double a) { return _mm256_set1_pd(a); }
  static inline V load(const double *p) { return _mm256_loadu_pd(p); }
  static inline V load(const double *p, int count) {
    return count >= 4 ? _mm256_loadu_pd(p) : _mm256_maskload_pd(p, lanes(count));
  }
  static inline V load_ending(const double *p, int count) {
    if (count >= 4) return load(p);
    // Lane i from lane i + 4 - count, as pairs of 32-bit lanes.
    const __m256i index = _mm256_add_epi32(_mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0),
                                           _mm256_set1_epi32(2 * (4 - count)));
    const __m256 v = _mm256_castpd_ps(_mm256_loadu_pd(p + count - 4));
    return _mm256_and_pd(_mm256_castps_pd(_mm256_permutevar8x32_ps(v, index)),
                         _mm256_castsi256_pd(lanes(count)));
  }
  static inline V load_lanes(const double *base, std::int64_t offset, int lo, int hi) {
    return _mm256_maskload_pd(lane_zero(base, offset), _mm256_andnot_si256(lanes(lo), lanes(hi)));
  }
  static inline void store_lanes(double *base, std::int64_t offset, int lo, int hi, V v) {
    _mm256_maskstore_pd(lane_zero(base, offset), _mm256_andnot_si256(lanes(lo), lanes(hi)), v);
  }
  static inline void store(double *p, V v) { _mm256_storeu_pd(p, v); }
  static inline void store(double *p, V v, int count) {
    if (count >= 4)
      _mm256_storeu_pd(p, v);
    else
      _mm256_maskstore_pd(p, lanes(count), v);
  }
  static inline V add(V a, V b) { return _mm256_add_pd(a, b); }
  static inline V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static inline V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
  static inline V pair_at(const double *p) {
    return _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(p));
  }
  static inline V doubled(V w, int h) {
    return h ? _mm256_permute4x64_pd(w, 0xfa) : _mm256_permute4x64_pd(w, 0x50);
  }
  static constexpr int kPointsPerRegister = 2;
  static inline void sum_pairs(V v, double *re, double *im) {
    const __m128d q = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    *re = _mm_cvtsd_f64(q);
    *im = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
  }
};
#else
// The baseline: 128-bit registers of two doubles, one (re, im) pair, and no
// fused multiply-add (a product and a sum).
struct Isa {
  using V = __m128d;
  static constexpr int L = 2;
  static constexpr int kVectorRegs = 16;
  static inline V zero() { return _mm_setzero_pd(); }
  static inline V set1(double a) { return _mm_set1_pd(a); }
  static inline V load(const double *p) { return _mm_loadu_pd(p); }
  static inline V load(const double *p, int count) {
    return count >= 2 ? _mm_loadu_pd(p) : _mm_load_sd(p);
  }
  static inline V load_ending(const double *p, int count) { return load(p, count); }
  static inline V load_lanes(const double *base, std::int64_t offset, int lo, int hi) {
    const double *p = lane_zero(base, offset);
    return _mm_set_pd(lo <= 1 && 1 < hi ? p[1] : 0.0, lo <= 0 && 0 < hi ? p[0] : 0.0);
  }
  static inline void store_lanes(double *base, std::int64_t offset, int lo, int hi, V v) {
    double *p = lane_zero(base, offset);
    if (lo <= 0 && 0 < hi) _mm_store_sd(p, v);
    if (lo <= 1 && 1 < hi) _mm_storeh_pd(p + 1, v);
  }
  static inline void store(double *p, V v) { _mm_storeu_pd(p, v); }
  static inline void store(double *p, V v, int count) {
    if (count >= 2)
      _mm_storeu_pd(p, v);
    else
      _mm_store_sd(p, v);
  }
  static inline V add(V a, V b) { return _mm_add_pd(a, b); }
  static inline V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static inline V fma(V a, V b, V c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
  static inline V pair_at(const double *p) { return _mm_loadu_pd(p); }
  // Lanes h of w, twice.
  static inline V doubled(V w, int h) { return h ? _mm_unpackhi_pd(w, w) : _mm_unpacklo_pd(w, w); }
  static constexpr int kPointsPerRegister = 1;
  static inline void sum_pairs(V v, double *re, double *im) {
    *re = _mm_cvtsd_f64(v);
    *im = _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
  }
};
#endif

}  // namespace
}  // namespace plim::fast
