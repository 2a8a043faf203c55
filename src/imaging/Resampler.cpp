#include "Resampler.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory_resource>
#include <thread>
#include <vector>

namespace imaging {
namespace {

// A position is the single-precision product of the single-precision scale and the index.
// For indices below 2^29 the double product is exact, so rounding it once to single
// precision is that product; below 2^24 it also equals a float × float(index) product.
//
// A fraction that is a whole multiple of 2^-24 (every position from 0.5 upwards, and 0)
// makes the double-precision blend exact: weights of at most 25 bits times 8-bit samples
// sum to at most 32 bits. The same sum in integers, a × (2^24 − w) + b × w with
// w = fraction × 2^24, then rounds to the same byte, ties to even included. Other
// fractions take the double path.
constexpr int kScaleBits = 24;
constexpr std::uint32_t kHalf = 1u << (kScaleBits - 1);
constexpr std::int32_t kNotWhole = -1;

// Positions from 256 upwards have fractions in steps of 2^-15 (w a multiple of 2^9):
// then a + round(d × w / 2^24) is exactly a + ((d × w / 2^9 + 2^14) >> 15), which is one
// 16-bit multiply-high with rounding.
constexpr int kNarrowShift = 9;

struct Tap {
    std::int32_t lo = 0; // source column or scan line
    std::int32_t hi = 0; // its neighbour; the same one at the last column or line
    float fraction = 0;
    std::int32_t weight = kNotWhole; // fraction × 2^24 when that is a whole number
};

using Taps = std::pmr::vector<Tap>;

Taps mapAxis(std::int32_t from, std::int32_t to, std::pmr::memory_resource *memory) {
    Taps taps(static_cast<std::size_t>(to), memory);
    const float scale = float(double(from - 1) / double(to));
    for (std::int32_t i = 0; i < to; ++i) {
        const float position = float(double(scale) * double(i));
        const std::int32_t whole = std::int32_t(position); // not negative: rounds down
        Tap &t = taps[static_cast<std::size_t>(i)];
        t.fraction = position - float(whole);
        t.lo = std::min(whole, from - 1);
        t.hi = std::min(whole + 1, from - 1);
        const float scaled = t.fraction * float(1 << kScaleBits);
        if (scaled == float(std::int32_t(scaled)))
            t.weight = std::int32_t(scaled);
    }
    return taps;
}

// A sum w × d with |d| ≤ 255 can end exactly half way (2^23 modulo 2^24) only when w is a
// nonzero multiple of 2^16; with every other weight rounding half up gives the same byte.
bool mayTie(std::int32_t weight) {
    return weight > 0 && (weight & 0xFFFF) == 0;
}

bool isNarrow(std::int32_t weight) {
    return weight >= 0 && weight % (1 << kNarrowShift) == 0 && !mayTie(weight);
}

// The sum is taken modulo 2^32; its true value lies in 0 … 255 × 2^24.
inline std::uint8_t blendWhole(int a, int b, std::int32_t weight) {
    const std::uint32_t n =
        (std::uint32_t(a) << kScaleBits) + std::uint32_t(weight) * std::uint32_t(b - a);
    return std::uint8_t((n + (kHalf - 1) + ((n >> kScaleBits) & 1)) >> kScaleBits);
}

inline std::uint8_t blendDouble(int a, int b, float fraction) {
    const double f = fraction;
    const double v = std::nearbyint((1.0 - f) * double(a) + f * double(b));
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
}

inline std::uint8_t blend(int a, int b, const Tap &t) {
    return t.weight >= 0 ? blendWhole(a, b, t.weight) : blendDouble(a, b, t.fraction);
}

enum class Precision : std::uint8_t { Narrow, Wide, WideTies };

Precision precisionOf(std::int32_t weight) {
    return isNarrow(weight) ? Precision::Narrow
                            : (mayTie(weight) ? Precision::WideTies : Precision::Wide);
}

Precision coarser(Precision a, Precision b) {
    return std::max(a, b);
}

// Up to five destination pixels (15 output bytes). Outputs 0–7 take their samples from a
// 16-byte window of the blended source line at source[0], outputs 8–15 from one at
// source[1]; the right samples from the same windows 3 bytes further. A shuffle spreads
// the window's bytes into lanes:
// - Narrow: one vector of 16-bit lanes, lane k holding output k.
// - Wide: two vectors of 32-bit lanes; the first holds outputs 0–3 and 8–11, the second
//   4–7 and 12–15, so that the results' top bytes come back in order.
struct alignas(32) Group {
    std::uint8_t spread[2][32];
    union {
        std::uint32_t wide[2][8];
        std::int16_t narrow[16];
    } weight;
    std::int32_t source[2];
    std::int32_t target; // byte offset of the first output byte
    Precision precision;
};

constexpr int kGroupPixels = 5;
constexpr int kWindowBytes = 16;
// The right samples are read 3 bytes past a window.
constexpr int kLinePadding = kWindowBytes + 3;

// Output byte held by lane `lane` (0…7) of vector `v` of a wide group.
constexpr int outputOfWideLane(int v, int lane) {
    return (lane & 4) * 2 + v * 4 + (lane & 3);
}

__attribute__((target("avx2"))) inline __m256i loadWindows(const std::uint8_t *first,
                                                           const std::uint8_t *second) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(second));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// a × 2^24 + w × (b − a), rounded: the result is the top byte of each 32-bit lane.
template <bool Ties>
__attribute__((target("avx2"))) inline __m256i blendWide(__m256i a, __m256i b, __m256i weight) {
    const __m256i n = _mm256_add_epi32(_mm256_slli_epi32(a, kScaleBits),
                                       _mm256_mullo_epi32(weight, _mm256_sub_epi32(b, a)));
    if constexpr (Ties) {
        const __m256i odd =
            _mm256_and_si256(_mm256_srli_epi32(n, kScaleBits), _mm256_set1_epi32(1));
        return _mm256_add_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(kHalf - 1)), odd);
    } else {
        return _mm256_add_epi32(n, _mm256_set1_epi32(kHalf));
    }
}

// The top bytes of two vectors laid out as a wide group's, in output order.
__attribute__((target("avx2"))) inline __m128i topBytes(__m256i first, __m256i second) {
    const __m256i pickFirst =
        _mm256_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                         -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1);
    const __m256i pickSecond =
        _mm256_setr_epi8(-1, -1, -1, -1, 3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, //
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 7, 11, 15);
    const __m256i both = _mm256_or_si256(_mm256_shuffle_epi8(first, pickFirst),
                                         _mm256_shuffle_epi8(second, pickSecond));
    return _mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
}

__attribute__((target("avx2"))) inline __m128i packNarrow(__m256i v) {
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"))) inline __m256i blendNarrow(__m256i a, __m256i b, __m256i weight) {
    return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), weight));
}

// Sixteen bytes of two source lines.
template <Precision P>
__attribute__((target("avx2"))) inline void
blendLines16(const std::uint8_t *a, const std::uint8_t *b, std::uint8_t *out, __m256i weight) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
    __m128i result;
    if constexpr (P == Precision::Narrow) {
        result =
            packNarrow(blendNarrow(_mm256_cvtepu8_epi16(va), _mm256_cvtepu8_epi16(vb), weight));
    } else {
        const __m256i spreadFirst =
            _mm256_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1, //
                             8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1);
        const __m256i spreadSecond =
            _mm256_setr_epi8(4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1, //
                             12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15, -1, -1, -1);
        const __m256i wa = _mm256_broadcastsi128_si256(va), wb = _mm256_broadcastsi128_si256(vb);
        constexpr bool ties = P == Precision::WideTies;
        result = topBytes(blendWide<ties>(_mm256_shuffle_epi8(wa, spreadFirst),
                                          _mm256_shuffle_epi8(wb, spreadFirst), weight),
                          blendWide<ties>(_mm256_shuffle_epi8(wa, spreadSecond),
                                          _mm256_shuffle_epi8(wb, spreadSecond), weight));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), result);
}

// The source bytes [begin, end) of a line that some destination column reads, and where
// they go in the blended line. Runs lie there one after the other in source order.
struct Run {
    std::int32_t begin, end, target;
};

// The runs of two source lines, each `lineBytes` long, blended with a whole weight.
template <Precision P>
__attribute__((target("avx2"))) void
blendRunsAvx2(const std::uint8_t *a, const std::uint8_t *b, std::uint8_t *out, const Run *runs,
              std::size_t count, std::int32_t lineBytes, std::int32_t weight) {
    const __m256i w = P == Precision::Narrow
                          ? _mm256_set1_epi16(std::int16_t(weight >> kNarrowShift))
                          : _mm256_set1_epi32(weight);
    for (std::size_t r = 0; r < count; ++r) {
        const auto [begin, end, target] = runs[r];
        std::int32_t i = begin;
        std::uint8_t *o = out + target;
        for (; i + 16 <= end; i += 16, o += 16)
            blendLines16<P>(a + i, b + i, o, w);
        if (i == end)
            continue;
        if (i + 16 <= lineBytes) {
            // The bytes past the run land where the next run (or the padding) goes.
            blendLines16<P>(a + i, b + i, o, w);
        } else if (end - begin >= 16) {
            // Overlaps bytes already done, with the same values.
            blendLines16<P>(a + end - 16, b + end - 16, o + (end - i) - 16, w);
        } else {
            for (; i < end; ++i)
                *o++ = blendWhole(a[i], b[i], weight);
        }
    }
}

template <Precision P>
__attribute__((target("avx2"))) inline void blendGroup(const std::uint8_t *line, std::uint8_t *out,
                                                       const Group &g) {
    const __m256i left = loadWindows(line + g.source[0], line + g.source[1]);
    const __m256i right = loadWindows(line + g.source[0] + 3, line + g.source[1] + 3);
    __m128i result;
    if constexpr (P == Precision::Narrow) {
        const __m256i spread = _mm256_load_si256(reinterpret_cast<const __m256i *>(g.spread[0]));
        const __m256i weight =
            _mm256_load_si256(reinterpret_cast<const __m256i *>(g.weight.narrow));
        result = packNarrow(blendNarrow(_mm256_shuffle_epi8(left, spread),
                                        _mm256_shuffle_epi8(right, spread), weight));
    } else {
        __m256i half[2];
        for (int v = 0; v < 2; ++v) {
            const __m256i spread =
                _mm256_load_si256(reinterpret_cast<const __m256i *>(g.spread[v]));
            const __m256i weight =
                _mm256_load_si256(reinterpret_cast<const __m256i *>(g.weight.wide[v]));
            half[v] = blendWide<P == Precision::WideTies>(
                _mm256_shuffle_epi8(left, spread), _mm256_shuffle_epi8(right, spread), weight);
        }
        result = topBytes(half[0], half[1]);
    }
    // Bytes past the group's pixels are garbage; the next group or the scalar pass
    // overwrites them, and no group reaches past the line's pixels.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + g.target), result);
}

__attribute__((target("avx2"))) void blendGroupsAvx2(const std::uint8_t *line, std::uint8_t *out,
                                                     const Group *groups, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        switch (groups[i].precision) {
        case Precision::Narrow:
            blendGroup<Precision::Narrow>(line, out, groups[i]);
            break;
        case Precision::Wide:
            blendGroup<Precision::Wide>(line, out, groups[i]);
            break;
        case Precision::WideTies:
            blendGroup<Precision::WideTies>(line, out, groups[i]);
            break;
        }
    }
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// The tables of one resampling, and the work on a range of destination lines.
class Plan {
public:
    Plan(const Bgr24Lines &from, const Bgr24Lines &to, bool vectorised,
         std::pmr::memory_resource *memory)
        : m_from(from), m_to(to), m_vectorised(vectorised && haveAvx2()),
          m_columns(mapAxis(from.width, to.width, memory)),
          m_lines(mapAxis(from.height, to.height, memory)), m_runs(memory), m_offsets(memory),
          m_groups(memory), m_loose(memory) {
        findRuns();
        if (m_vectorised)
            findGroups();
        else
            for (std::int32_t x = 0; x < m_to.width; ++x)
                m_loose.push_back(x);
    }

    std::size_t scratchBytes() const { return std::size_t(m_blendedBytes) + kLinePadding; }

    // Destination lines [begin, end); `scratch` takes one vertically blended source line.
    void run(std::int32_t begin, std::int32_t end, std::uint8_t *scratch) const {
        for (std::int32_t y = begin; y < end; ++y) {
            blendVertically(m_lines[static_cast<std::size_t>(y)], scratch);
            blendHorizontally(scratch, m_to.bits + y * m_to.stride);
        }
    }

private:
    const Tap &column(std::int32_t x) const { return m_columns[static_cast<std::size_t>(x)]; }
    // Where column x's left sample starts in the blended line; the right one is
    // 3 × (hi − lo) bytes further.
    std::int32_t offset(std::int32_t x) const { return m_offsets[static_cast<std::size_t>(x)]; }

    // The runs of source bytes that destination columns read (columns only move right as
    // x grows), packed together in the blended line. A strong reduction reads a few bytes
    // here and there, and packed they fill the vector groups.
    void findRuns() {
        m_runs.reserve(m_columns.size());
        m_offsets.reserve(m_columns.size());
        for (const Tap &t : m_columns) {
            const std::int32_t begin = 3 * t.lo, end = 3 * t.hi + 3;
            if (!m_runs.empty() && begin <= m_runs.back().end) {
                Run &last = m_runs.back();
                m_blendedBytes += std::max(last.end, end) - last.end;
                last.end = std::max(last.end, end);
            } else {
                m_runs.push_back({begin, end, m_blendedBytes});
                m_blendedBytes += end - begin;
            }
            m_offsets.push_back(m_runs.back().target + begin - m_runs.back().begin);
        }
    }

    void findGroups() {
        m_groups.reserve(std::size_t(m_to.width / 2 + 1));
        const std::int32_t lineBytes = 3 * m_to.width;
        for (std::int32_t x = 0; x < m_to.width;) {
            const std::int32_t pixels = groupAt(x);
            if (pixels == 0 || 3 * x + kWindowBytes > lineBytes) {
                m_loose.push_back(x++);
                continue;
            }
            m_groups.push_back(makeGroup(x, pixels));
            x += pixels;
        }
    }

    // How many pixels from x on one group can take.
    std::int32_t groupAt(std::int32_t x) const {
        std::int32_t base[2] = {0, 0};
        std::int32_t n = 0;
        for (; n < kGroupPixels && x + n < m_to.width; ++n) {
            const Tap &t = column(x + n);
            if (t.weight < 0 || t.hi != t.lo + 1)
                break;
            bool fits = true;
            for (int c = 0; c < 3; ++c) {
                const int o = 3 * n + c, window = o / 8;
                if (o == 8 * window)
                    base[window] = offset(x + n);
                const std::int32_t index = offset(x + n) + c - base[window];
                fits = fits && index >= 0 && index < kWindowBytes;
            }
            if (!fits)
                break;
        }
        return n;
    }

    Group makeGroup(std::int32_t x, std::int32_t pixels) const {
        Group g; // every field that the kernels read is set below
        std::uint8_t index[16];
        std::int32_t weight[16] = {};
        std::memset(index, 0x80, sizeof index);
        g.target = 3 * x;
        g.precision = Precision::Narrow;
        for (int o = 0; o < 3 * pixels; ++o) {
            const Tap &t = column(x + o / 3);
            const std::int32_t left = offset(x + o / 3);
            const int window = o / 8;
            if (o == 8 * window)
                g.source[window] = left;
            index[o] = std::uint8_t(left + o % 3 - g.source[window]);
            weight[o] = t.weight;
            g.precision = coarser(g.precision, precisionOf(t.weight));
        }
        if (3 * pixels <= 8)
            g.source[1] = g.source[0];
        std::memset(g.spread, 0x80, sizeof g.spread);
        if (g.precision == Precision::Narrow) {
            for (int o = 0; o < 16; ++o) {
                g.spread[0][2 * o] = index[o];
                g.weight.narrow[o] = std::int16_t(weight[o] >> kNarrowShift);
            }
        } else {
            for (int v = 0; v < 2; ++v)
                for (int lane = 0; lane < 8; ++lane) {
                    const int o = outputOfWideLane(v, lane);
                    g.spread[v][4 * lane] = index[o];
                    g.weight.wide[v][lane] = std::uint32_t(weight[o]);
                }
        }
        return g;
    }

    void blendVertically(const Tap &t, std::uint8_t *scratch) const {
        const std::uint8_t *a = m_from.bits + t.lo * m_from.stride;
        const std::uint8_t *b = m_from.bits + t.hi * m_from.stride;
        if (t.weight == 0 || t.lo == t.hi) {
            for (auto [begin, end, target] : m_runs)
                std::memcpy(scratch + target, a + begin, std::size_t(end - begin));
        } else if (t.weight < 0) {
            for (auto [begin, end, target] : m_runs)
                for (std::int32_t i = begin; i < end; ++i)
                    scratch[target + i - begin] = blendDouble(a[i], b[i], t.fraction);
        } else if (m_vectorised) {
            const Run *runs = m_runs.data();
            const std::size_t count = m_runs.size();
            const std::int32_t lineBytes = 3 * m_from.width;
            switch (precisionOf(t.weight)) {
            case Precision::Narrow:
                blendRunsAvx2<Precision::Narrow>(a, b, scratch, runs, count, lineBytes, t.weight);
                break;
            case Precision::Wide:
                blendRunsAvx2<Precision::Wide>(a, b, scratch, runs, count, lineBytes, t.weight);
                break;
            case Precision::WideTies:
                blendRunsAvx2<Precision::WideTies>(a, b, scratch, runs, count, lineBytes, t.weight);
                break;
            }
        } else {
            for (auto [begin, end, target] : m_runs)
                for (std::int32_t i = begin; i < end; ++i)
                    scratch[target + i - begin] = blendWhole(a[i], b[i], t.weight);
        }
    }

    void blendHorizontally(const std::uint8_t *line, std::uint8_t *out) const {
        if (!m_groups.empty())
            blendGroupsAvx2(line, out, m_groups.data(), m_groups.size());
        for (std::int32_t x : m_loose) {
            const Tap &t = column(x);
            const std::uint8_t *left = line + offset(x);
            const std::uint8_t *right = left + 3 * (t.hi - t.lo);
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = blend(left[c], right[c], t);
        }
    }

    Bgr24Lines m_from, m_to;
    bool m_vectorised;
    Taps m_columns, m_lines;
    std::pmr::vector<Run> m_runs;
    std::pmr::vector<std::int32_t> m_offsets; // per destination column
    std::int32_t m_blendedBytes = 0;
    std::pmr::vector<Group> m_groups;
    std::pmr::vector<std::int32_t> m_loose; // columns outside the groups, done after them
};

int threadsFor(const Bgr24Lines &to, int asked) {
    // Below about a million pixels (half a millisecond of work) starting a second
    // thread, 50 to 200 µs here, eats most of what it saves.
    constexpr std::int64_t kLargePicture = 1 << 20;
    if (asked <= 0)
        asked = std::int64_t(to.width) * to.height >= kLargePicture &&
                        std::thread::hardware_concurrency() >= 2
                    ? 2
                    : 1;
    return std::min(asked, int(to.height));
}

} // namespace

void resampleBilinear(const Bgr24Lines &from, const Bgr24Lines &to,
                      const ResampleOptions &options) {
    if (!from.bits || !to.bits || from.width <= 0 || from.height <= 0 || to.width <= 0 ||
        to.height <= 0)
        return;
    // The tables of a small picture fit here; larger ones take what they need.
    alignas(64) std::byte stack[32 * 1024];
    std::pmr::monotonic_buffer_resource memory(stack, sizeof stack);
    const Plan plan(from, to, options.vectorised, &memory);
    const int threads = threadsFor(to, options.threads);
    std::pmr::vector<std::uint8_t> scratch(plan.scratchBytes() * std::size_t(threads), &memory);
    auto part = [&](int i) {
        const std::int32_t begin = std::int32_t(std::int64_t(to.height) * i / threads);
        const std::int32_t end = std::int32_t(std::int64_t(to.height) * (i + 1) / threads);
        plan.run(begin, end, scratch.data() + plan.scratchBytes() * std::size_t(i));
    };
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        helpers.reserve(std::size_t(threads - 1));
        for (; started < threads; ++started)
            helpers.emplace_back(part, started);
    } catch (const std::exception &) {
        // No thread to spare: the parts that none took are done here.
    }
    part(0);
    for (int i = started; i < threads; ++i)
        part(i);
    for (std::thread &t : helpers)
        t.join();
}

} // namespace imaging
