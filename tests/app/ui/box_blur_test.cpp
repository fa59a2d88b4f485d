// The blur kernel against the plain form it replaced: one line at a time in a
// vector, every sample clamped. The fast kernel must give the very same
// bytes for every size, radius and channel set.
#include "app/ui/box_shadow.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace lirva::app::ui {
namespace {

void boxBlurReferencePass(std::vector<int> &line, int radius) {
    const int n = static_cast<int>(line.size());
    std::vector<int> out(line.size());
    int sum = 0;
    const int window = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i) {
        sum += line[std::clamp(i, 0, n - 1)];
    }
    for (int i = 0; i < n; ++i) {
        out[i] = sum / window;
        sum += line[std::clamp(i + radius + 1, 0, n - 1)] - line[std::clamp(i - radius, 0, n - 1)];
    }
    line.swap(out);
}

void boxBlurReferenceChannels(QImage &image, int r, std::initializer_list<int> channels) {
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    std::vector<QRgb> out(std::max(w, h), 0);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(out.begin(), out.begin() + w, 0);
        for (const int shift : channels) {
            line.assign(w, 0);
            for (int x = 0; x < w; ++x)
                line[x] = static_cast<int>((row[x] >> shift) & 0xFF);
            for (int pass = 0; pass < 3; ++pass)
                boxBlurReferencePass(line, r);
            for (int x = 0; x < w; ++x)
                out[x] |= static_cast<QRgb>(line[x] & 0xFF) << shift;
        }
        std::copy(out.begin(), out.begin() + w, row);
    }
    for (int x = 0; x < w; ++x) {
        std::fill(out.begin(), out.begin() + h, 0);
        for (const int shift : channels) {
            line.assign(h, 0);
            for (int y = 0; y < h; ++y)
                line[y] = static_cast<int>(
                    (reinterpret_cast<QRgb *>(image.scanLine(y))[x] >> shift) & 0xFF);
            for (int pass = 0; pass < 3; ++pass)
                boxBlurReferencePass(line, r);
            for (int y = 0; y < h; ++y)
                out[y] |= static_cast<QRgb>(line[y] & 0xFF) << shift;
        }
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(image.scanLine(y))[x] = out[y];
    }
}

void boxBlurReferenceAlpha(QImage &image, int radius) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlurReferenceChannels(image, std::max(1, radius / 3), {24});
}

void boxBlurReferenceImage(QImage &image, qreal sigma) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    boxBlurReferenceChannels(image, r, {0, 8, 16, 24});
}

// Random bytes in every channel, premultiplied or not: the kernel blurs
// whatever it is given.
QImage boxBlurTestNoise(int width, int height, QImage::Format format, unsigned seed) {
    QImage image(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<QRgb>(random());
        }
    }
    return image;
}

// The first pixel where the two differ, or "" when they are the same.
std::string boxBlurTestDifference(const QImage &actual, const QImage &expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format()) {
        return "size or format differs";
    }
    for (int y = 0; y < actual.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            if (a[x] != e[x]) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a[x]) + " instead of " + std::to_string(e[x]);
            }
        }
    }
    return {};
}

struct BoxBlurCase {
    int width;
    int height;
    // The kernel radius: three box passes of 2r + 1 samples.
    int radius;
};

// The sigma blurImage turns into kernel radius `r`: the three boxes of
// width 2r + 1 match a Gaussian of sigma when (2r + 1)² = 4σ² + 1.
qreal boxBlurTestSigma(int r) {
    return std::sqrt(static_cast<qreal>(r) * (r + 1));
}

class BoxBlurKernelTest : public ::testing::TestWithParam<BoxBlurCase> {};

TEST_P(BoxBlurKernelTest, AlphaAndAllChannelsGiveTheBytesOfThePlainKernel) {
    const BoxBlurCase c = GetParam();
    const unsigned seed = static_cast<unsigned>(c.width * 7919 + c.height * 104729 + c.radius);
    const QImage source =
        boxBlurTestNoise(c.width, c.height, QImage::Format_ARGB32_Premultiplied, seed);

    QImage alpha = source;
    blurAlpha(alpha, 3 * c.radius);
    QImage alphaExpected = source;
    boxBlurReferenceAlpha(alphaExpected, 3 * c.radius);
    EXPECT_EQ(boxBlurTestDifference(alpha, alphaExpected), "") << "alpha only";

    QImage all = source;
    blurImage(all, boxBlurTestSigma(c.radius));
    QImage allExpected = source;
    boxBlurReferenceImage(allExpected, boxBlurTestSigma(c.radius));
    EXPECT_EQ(boxBlurTestDifference(all, allExpected), "") << "all channels";
}

std::vector<BoxBlurCase> boxBlurCases() {
    std::vector<BoxBlurCase> cases;
    // Every radius from 1 to 40 on a picture narrower than most windows.
    for (int r = 1; r <= 40; ++r) {
        cases.push_back({23, 19, r});
    }
    // Sizes around the edges of the work: single pixels and lines, widths
    // below the window, odd sizes, sizes either side of a block of lines
    // (16 pixels of four channels, 64 of alpha).
    const int sizes[][2] = {{1, 1},   {1, 9},   {9, 1},   {2, 3},   {5, 4},   {15, 17},
                            {16, 16}, {17, 15}, {63, 65}, {64, 64}, {65, 63}, {130, 71}};
    for (const auto &size : sizes) {
        for (const int r : {1, 2, 3, 7, 26, 40}) {
            cases.push_back({size[0], size[1], r});
        }
    }
    // Windows far wider than the picture.
    cases.push_back({7, 5, 300});
    cases.push_back({3, 2, 5000});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxBlurKernelTest, ::testing::ValuesIn(boxBlurCases()),
                         [](const ::testing::TestParamInfo<BoxBlurCase> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + "r" +
                                    std::to_string(info.param.radius);
                         });

TEST(BoxBlurKernelFormatTest, OtherFormatsAreConvertedFirstAsBefore) {
    for (const QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGB888}) {
        const QImage source =
            boxBlurTestNoise(37, 29, QImage::Format_ARGB32, 42).convertToFormat(format);
        QImage actual = source;
        blurImage(actual, 5);
        QImage expected = source;
        boxBlurReferenceImage(expected, 5);
        EXPECT_EQ(boxBlurTestDifference(actual, expected), "") << "format " << int(format);
        actual = source;
        blurAlpha(actual, 9);
        expected = source;
        boxBlurReferenceAlpha(expected, 9);
        EXPECT_EQ(boxBlurTestDifference(actual, expected), "") << "format " << int(format);
    }
}

TEST(BoxBlurKernelFormatTest, RowsWiderThanThePictureKeepTheirPadding) {
    // A picture over a caller's buffer with 12 spare bytes at the end of
    // every row: the blur reads and writes the pixels only.
    const int width = 13;
    const int height = 11;
    const qsizetype bytesPerLine = width * 4 + 12;
    const QImage noise = boxBlurTestNoise(width, height, QImage::Format_ARGB32_Premultiplied, 7);
    std::vector<uchar> buffer(static_cast<std::size_t>(bytesPerLine * height), 0xA5);
    for (int y = 0; y < height; ++y) {
        std::memcpy(buffer.data() + y * bytesPerLine, noise.constScanLine(y), width * 4);
    }
    QImage actual(buffer.data(), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
    blurImage(actual, boxBlurTestSigma(4));
    QImage expected = noise;
    boxBlurReferenceImage(expected, boxBlurTestSigma(4));
    EXPECT_EQ(boxBlurTestDifference(actual, expected), "");
    for (int y = 0; y < height; ++y) {
        for (qsizetype i = width * 4; i < bytesPerLine; ++i) {
            ASSERT_EQ(buffer[static_cast<std::size_t>(y * bytesPerLine + i)], 0xA5)
                << "row " << y << " byte " << i;
        }
    }
}

} // namespace
} // namespace lirva::app::ui
