// SPDX-License-Identifier: GPL-3.0-or-later
// eval/nnue_kernels: the network's inner loops, twice: plain C++ and AVX2. The release build targets the
// baseline processor, so the AVX2 versions carry a function-level target and are chosen at run time where
// the processor has them. Both wrap their 32-bit sums alike and so give the same numbers.
#include <cstring>

#include "eval/nnue.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VYR_HAVE_AVX2_KERNELS 1
#endif

// -- plain ---------------------------------------------------------------------------------------------------

static void plainRefresh(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows, int count,
                         int hidden) {
    std::memcpy(out, bias, static_cast<std::size_t>(hidden) * sizeof *out);
    for (int r = 0; r < count; ++r)
        for (int j = 0; j < hidden; ++j) out[j] = static_cast<std::int16_t>(out[j] + rows[r][j]);
}

static void plainUpdate(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                        const std::int16_t* const* subs, int subCount, int hidden) {
    for (int j = 0; j < hidden; ++j) {
        int value = in[j];
        for (int r = 0; r < addCount; ++r) value += adds[r][j];
        for (int r = 0; r < subCount; ++r) value -= subs[r][j];
        out[j] = static_cast<std::int16_t>(value);
    }
}

// The products fit 32 bits only before the square's weight: the sum is taken modulo 2^32, as the vector
// kernels' additions wrap.
static std::uint32_t plainHalfSum(const std::int16_t* acc, const std::int16_t* weights, const Network& net) {
    std::uint32_t sum = 0;
    const int ceiling = net.ceiling;
    if (net.activation == CReLU) {
        for (int j = 0; j < net.hidden; ++j) {
            const int v = acc[j] < 0 ? 0 : acc[j] > ceiling ? ceiling : acc[j];
            sum += static_cast<std::uint32_t>(v * weights[j]);
        }
    } else {
        for (int j = 0; j < net.hidden; ++j) {
            const std::int64_t v = acc[j] < 0 ? 0 : acc[j] > ceiling ? ceiling : acc[j];
            sum += static_cast<std::uint32_t>(v * v * weights[j]);
        }
    }
    return sum;
}

constexpr Kernels plainKernels = {plainRefresh, plainUpdate, plainHalfSum};

// -- AVX2 ----------------------------------------------------------------------------------------------------

#ifdef VYR_HAVE_AVX2_KERNELS

#define VYR_AVX2 __attribute__((target("avx2")))

// Hidden sizes are multiples of 32: two registers of 16 lanes per block.
VYR_AVX2 static void avx2Refresh(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows,
                                 int count, int hidden) {
    for (int j = 0; j < hidden; j += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + j));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bias + j + 16));
        for (int r = 0; r < count; ++r) {
            a = _mm256_add_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + j)));
            b = _mm256_add_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + j + 16)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16), b);
    }
}

// The counts fixed at compile time for the common moves (a quiet move, a capture), so the rows' loads
// interleave with nothing to test in between.
template <int Adds, int Subs>
VYR_AVX2 static void avx2UpdateFixed(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds,
                                     const std::int16_t* const* subs, int hidden) {
    for (int j = 0; j < hidden; j += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j + 16));
        for (int r = 0; r < Adds; ++r) {
            a = _mm256_add_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[r] + j)));
            b = _mm256_add_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[r] + j + 16)));
        }
        for (int r = 0; r < Subs; ++r) {
            a = _mm256_sub_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[r] + j)));
            b = _mm256_sub_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[r] + j + 16)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16), b);
    }
}

VYR_AVX2 static void avx2Update(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds,
                                int addCount, const std::int16_t* const* subs, int subCount, int hidden) {
    if (addCount == 1 && subCount == 1) return avx2UpdateFixed<1, 1>(out, in, adds, subs, hidden);
    if (addCount == 1 && subCount == 2) return avx2UpdateFixed<1, 2>(out, in, adds, subs, hidden);
    for (int j = 0; j < hidden; j += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j + 16));
        for (int r = 0; r < addCount; ++r) {
            a = _mm256_add_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[r] + j)));
            b = _mm256_add_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[r] + j + 16)));
        }
        for (int r = 0; r < subCount; ++r) {
            a = _mm256_sub_epi16(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[r] + j)));
            b = _mm256_sub_epi16(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[r] + j + 16)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16), b);
    }
}

VYR_AVX2 static std::uint32_t horizontalSum(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
}

// madd pairs two products of a value (0 .. 32767) and a weight, which never leaves 32 bits; so does a pair
// of squared values times weights when each value-weight product fits 16 bits (narrowProducts).
VYR_AVX2 static std::uint32_t avx2HalfSum(const std::int16_t* acc, const std::int16_t* weights, const Network& net) {
    if (net.activation == SCReLU && !net.narrowProducts) return plainHalfSum(acc, weights, net);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ceiling = _mm256_set1_epi16(net.ceiling);
    __m256i sum = _mm256_setzero_si256();
    const bool squared = net.activation == SCReLU;
    for (int j = 0; j < net.hidden; j += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + j));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + j));
        const __m256i v = _mm256_min_epi16(_mm256_max_epi16(a, zero), ceiling);
        const __m256i products = squared ? _mm256_madd_epi16(_mm256_mullo_epi16(v, w), v) : _mm256_madd_epi16(v, w);
        sum = _mm256_add_epi32(sum, products);
    }
    return horizontalSum(sum);
}

constexpr Kernels avx2Kernels = {avx2Refresh, avx2Update, avx2HalfSum};

bool haveVectorKernels() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#else

constexpr Kernels avx2Kernels = plainKernels;
bool haveVectorKernels() { return false; }

#endif
