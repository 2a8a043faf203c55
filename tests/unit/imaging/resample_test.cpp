#include "Resampler.h"
#include "cDIBSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The bilinear mapping written out step by step, as plainly as it reads. A position is
// the product of the single-precision scale and the index, rounded once to single
// precision (the double product is exact for indices below 2^29); fractions are
// single-precision differences, and every blend is double arithmetic rounded with
// nearbyint (ties to even). A last column or line, or a source one pixel wide or high,
// is its own neighbour.
void literalResample(const cDIBSection &source, cDIBSection &destination) {
    const int sw = source.width(), sh = source.Height();
    const int dw = destination.width(), dh = destination.Height();
    const float xScale = float(double(sw - 1) / double(dw));
    const float yScale = float(double(sh - 1) / double(dh));
    const std::uint8_t *in = source.DIBSectionBitsPtr();
    std::uint8_t *out = destination.DIBSectionBitsPtr();
    for (int y = 0; y < dh; ++y) {
        const float yPos = float(double(yScale) * double(y));
        const int y0 = int(std::floor(yPos));
        const float fy = yPos - float(y0);
        const int y1 = std::min(y0 + 1, sh - 1);
        const std::uint8_t *line0 = in + y0 * source.BytesPerScanLine();
        const std::uint8_t *line1 = in + y1 * source.BytesPerScanLine();
        for (int x = 0; x < dw; ++x) {
            const float xPos = float(double(xScale) * double(x));
            const int x0 = int(std::floor(xPos));
            const float fx = xPos - float(x0);
            const int x1 = std::min(x0 + 1, sw - 1);
            const int bytes[6] = {3 * x0, 3 * x0 + 1, 3 * x0 + 2, 3 * x1, 3 * x1 + 1, 3 * x1 + 2};
            double v[6];
            for (int k = 0; k < 6; ++k) {
                const float a = line0[bytes[k]], b = line1[bytes[k]];
                v[k] = std::nearbyint((1.0 - double(fy)) * double(a) + double(fy) * double(b));
            }
            for (int c = 0; c < 3; ++c) {
                const double o = std::nearbyint((1.0 - double(fx)) * v[c] + double(fx) * v[c + 3]);
                out[y * destination.BytesPerScanLine() + 3 * x + c] =
                    std::uint8_t(std::clamp(o, 0.0, 255.0));
            }
        }
    }
}

imaging::Bgr24Lines linesOf(const cDIBSection &dib) {
    return {dib.DIBSectionBitsPtr(), dib.width(), dib.Height(), dib.BytesPerScanLine()};
}

std::vector<std::uint8_t> bytesOf(const cDIBSection &dib) {
    const std::uint8_t *bits = dib.DIBSectionBitsPtr();
    return {bits, bits + dib.header().biSizeImage};
}

// Pixel bytes and padding of a fresh buffer set to a marker, so that untouched bytes show.
void fillWith(cDIBSection &dib, std::uint8_t value) {
    std::memset(dib.DIBSectionBitsPtr(), value, dib.header().biSizeImage);
}

void setPixel(cDIBSection &dib, int column, int line, std::array<std::uint8_t, 3> bgr) {
    std::memcpy(dib.DIBSectionBitsPtr() + line * dib.BytesPerScanLine() + 3 * column, bgr.data(),
                3);
}

std::array<int, 3> pixel(const cDIBSection &dib, int column, int line) {
    const std::uint8_t *p = dib.DIBSectionBitsPtr() + line * dib.BytesPerScanLine() + 3 * column;
    return {p[0], p[1], p[2]};
}

enum class Content { Noise, Gradient, NearlyFlat, TwoTone, Steps };

// Pictures that stress different things: noise every byte value, gradients and nearly
// flat areas many exact ties, two extreme values the ends of the range, steps of 64 ties
// at fractions in 1/256ths.
void paint(cDIBSection &dib, Content content, std::mt19937 &random) {
    std::uniform_int_distribution<int> byte(0, 255), bit(0, 1);
    const int base = byte(random);
    for (int line = 0; line < dib.Height(); ++line) {
        std::uint8_t *p = dib.DIBSectionBitsPtr() + line * dib.BytesPerScanLine();
        for (int i = 0; i < 3 * dib.width(); ++i) {
            switch (content) {
            case Content::Noise:
                p[i] = std::uint8_t(byte(random));
                break;
            case Content::Gradient:
                p[i] = std::uint8_t(base + 3 * (i / 3) + 7 * line + i % 3);
                break;
            case Content::NearlyFlat:
                p[i] = std::uint8_t(std::min(254, base) + bit(random));
                break;
            case Content::TwoTone:
                p[i] = bit(random) ? 255 : 0;
                break;
            case Content::Steps:
                p[i] = std::uint8_t(std::min(255, 64 * (byte(random) % 5)));
                break;
            }
        }
        // Padding of the source must not leak into the result.
        for (int i = 3 * dib.width(); i < dib.BytesPerScanLine(); ++i)
            p[i] = 0x5A;
    }
}

} // namespace

TEST(Resample, TheSourcesOwnSizeGivesAnExactCopy) {
    std::mt19937 random(1);
    cDIBSection source;
    ASSERT_TRUE(source.Create(7, 5));
    paint(source, Content::Noise, random);
    for (int i = 21; i < 24; ++i) // what a fresh buffer has in its padding
        for (int line = 0; line < 5; ++line)
            source.DIBSectionBitsPtr()[line * 24 + i] = 0;
    const auto copy = source.Resample(5, 7);
    ASSERT_TRUE(copy);
    EXPECT_EQ(bytesOf(*copy), bytesOf(source));
}

TEST(Resample, TwoByTwoToFourByFourBlendsQuarterStepsAndRoundsTiesToEven) {
    cDIBSection source;
    ASSERT_TRUE(source.Create(2, 2));
    setPixel(source, 0, 0, {10, 20, 30});
    setPixel(source, 1, 0, {11, 60, 200});
    setPixel(source, 0, 1, {13, 20, 31});
    setPixel(source, 1, 1, {13, 60, 200});
    const auto result = source.Resample(4, 4);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->width(), 4);
    ASSERT_EQ(result->Height(), 4);
    // Scan line 0 samples source line 0 exactly (yPos 0).
    EXPECT_EQ(pixel(*result, 0, 0), (std::array<int, 3>{10, 20, 30}));
    // xPos 0.25: 10.25 → 10, 30, 72.5 → 72 (tie to even).
    EXPECT_EQ(pixel(*result, 1, 0), (std::array<int, 3>{10, 30, 72}));
    // xPos 0.5: the rounded mean; 10.5 → 10 (tie to even), 40, 115.
    EXPECT_EQ(pixel(*result, 2, 0), (std::array<int, 3>{10, 40, 115}));
    // xPos 0.75: 10.75 → 11, 50, 157.5 → 158 (tie to even).
    EXPECT_EQ(pixel(*result, 3, 0), (std::array<int, 3>{11, 50, 158}));
    // yPos 0.5, column 0: vertical means 11.5 → 12, 20, 30.5 → 30.
    EXPECT_EQ(pixel(*result, 0, 2), (std::array<int, 3>{12, 20, 30}));
    // yPos 0.5, xPos 0.5: rounded vertical means (12, 20, 30) and (12, 60, 200) blended.
    EXPECT_EQ(pixel(*result, 2, 2), (std::array<int, 3>{12, 40, 115}));
}

TEST(Resample, HalvingAHundredColumnsSamplesEveryOneAndNinetyEightHundredths) {
    // Blue is the column number, green alternates 0 and 250: together they show where
    // each destination column sampled.
    cDIBSection source;
    ASSERT_TRUE(source.Create(100, 2));
    for (int line = 0; line < 2; ++line)
        for (int c = 0; c < 100; ++c)
            setPixel(source, c, line, {std::uint8_t(c), std::uint8_t(c % 2 ? 250 : 0), 0});
    const auto result = source.Resample(2, 50);
    ASSERT_TRUE(result);
    for (int x = 0; x < 50; ++x) {
        const double position = 1.98 * x; // 0, 1.98, 3.96, …, 97.02
        const int column = int(position);
        const double fraction = position - column;
        const auto [blue, green, red] = pixel(*result, x, 0);
        EXPECT_NEAR(blue, position, 0.51) << x;
        EXPECT_NEAR(green, 250 * (column % 2 ? 1 - fraction : fraction), 0.51) << x;
        EXPECT_EQ(red, 0);
    }
    EXPECT_EQ(pixel(*result, 49, 0)[0], 97);
}

TEST(Resample, EmptyNegativeOrUnholdableSizesGiveNoObject) {
    cDIBSection source;
    ASSERT_TRUE(source.Create(4, 4));
    const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {0, 0},
                                         {-1, 5}, {5, -3}, {100000, 100000}};
    for (auto [height, width] : sizes)
        EXPECT_EQ(source.Resample(height, width), nullptr) << width << " x " << height;
}

TEST(Resample, IntoAnExistingBufferOfTheWantedSize) {
    std::mt19937 random(2);
    cDIBSection source, reused, expected, empty;
    ASSERT_TRUE(source.Create(33, 17));
    paint(source, Content::Noise, random);
    ASSERT_TRUE(reused.Create(50, 9));
    ASSERT_TRUE(expected.Create(50, 9));
    for (int round = 0; round < 2; ++round) {
        fillWith(reused, 0xEE);
        fillWith(expected, 0xEE);
        ASSERT_TRUE(source.ResampleInto(reused));
        literalResample(source, expected);
        EXPECT_EQ(bytesOf(reused), bytesOf(expected));
        paint(source, Content::Gradient, random);
    }
    EXPECT_FALSE(source.ResampleInto(empty));
    EXPECT_FALSE(empty.ResampleInto(reused));
    EXPECT_FALSE(source.ResampleInto(source));
}

// The fast resampler, with and without vector code and threads, against the literal one
// on pictures of many shapes. Padding bytes start as a marker and must keep it.
TEST(Resample, MatchesTheLiteralMappingByteForByteOnRandomPictures) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> small(1, 40), medium(1, 160), kind(0, 4);
    struct Shape {
        int sw, sh, dw, dh;
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < 220; ++i)
        shapes.push_back({small(random), small(random), medium(random), medium(random)});
    for (int i = 0; i < 60; ++i) // reductions
        shapes.push_back({medium(random) + 40, medium(random) + 40, small(random), small(random)});
    for (int i = 0; i < 20; ++i) { // one pixel wide or high, both ways
        shapes.push_back({1, medium(random), medium(random), medium(random)});
        shapes.push_back({medium(random), 1, medium(random), medium(random)});
        shapes.push_back({medium(random), medium(random), 1, medium(random)});
        shapes.push_back({medium(random), medium(random), medium(random), 1});
    }
    // Wide but low pictures and tall but narrow ones, so that positions pass 256.
    std::uniform_int_distribution<int> wide(257, 900), low(1, 6);
    for (int i = 0; i < 30; ++i) {
        shapes.push_back({wide(random), low(random), wide(random), low(random)});
        shapes.push_back({low(random), wide(random), low(random), wide(random)});
    }
    // The zoom's own steps, and a destination large enough to be split over threads.
    shapes.push_back({192, 108, 384, 216});
    shapes.push_back({192, 108, 288, 162});
    shapes.push_back({192, 108, 96, 54});
    shapes.push_back({192, 108, 2, 1});
    shapes.push_back({97, 61, 401, 333});
    shapes.push_back({2, 2, 999, 3});
    shapes.push_back({2, 2, 256, 256}); // fractions of 1/256
    shapes.push_back({3, 3, 512, 512});
    // Strong reductions: a few bytes here and there, the last ones close to the line's end.
    shapes.push_back({41, 7, 10, 3});
    shapes.push_back({1920, 12, 19, 2});
    shapes.push_back({997, 31, 9, 5});

    const imaging::ResampleOptions variants[] = {{1, false}, {1, true}, {2, true}, {3, false}};
    int compared = 0;
    for (const Shape &s : shapes)
        [&] {
            cDIBSection source, expected, actual;
            ASSERT_TRUE(source.Create(s.sw, s.sh));
            ASSERT_TRUE(expected.Create(s.dw, s.dh));
            ASSERT_TRUE(actual.Create(s.dw, s.dh));
            const Content content = Content(kind(random));
            paint(source, content, random);
            fillWith(expected, 0xC3);
            literalResample(source, expected);
            const auto wanted = bytesOf(expected);
            for (const auto &options : variants)
                [&] {
                    fillWith(actual, 0xC3);
                    imaging::resampleBilinear(linesOf(source), linesOf(actual), options);
                    ASSERT_EQ(bytesOf(actual), wanted)
                        << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " content "
                        << int(content) << " threads " << options.threads << " vectorised "
                        << options.vectorised;
                    ++compared;
                }();
        }();
    EXPECT_EQ(compared, 4 * int(shapes.size()));
}
