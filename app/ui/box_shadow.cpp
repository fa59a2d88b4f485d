#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace lirva::app::ui {

namespace {

// Radii above this would overflow the window sums, which must hold 255
// times the window in an int; no picture comes near it.
constexpr int kMaxBlurRadius = 1 << 22;

// How many values one step of a pass works on: the samples of several
// lines (and of each channel) lie side by side in the scratch buffers, so
// a pass walks them in one plain loop, and a column block reads the image
// row by row.
constexpr int kBlurLanes = 32;

// sum / window, rounded down, for 0 <= sum <= 255 × window, as
// (sum + ½) × (1 / window) truncated: the exact quotient then lies at least
// ½ / window from an integer, and the two roundings of the product are off
// by less than 256 × 2⁻²³ in float (2⁻⁴⁴ in double), which is less than that
// for a window below 2¹⁴ (2⁴³ in double). A multiply vectorises where an
// integer division does not.
constexpr int kFloatWindowLimit = 1 << 14;

// One box pass of radius `r` over `lanes` interleaved lines of `n` samples
// (sample i of lane k at in[i * lanes + k]): each output is the window sum
// of the 2r + 1 samples around it, the ends repeated past the edges,
// divided by the window and rounded down. `sums` holds `lanes` values.
template <typename Real>
void boxPass(const int *in, int *out, int *sums, int n, int lanes, int r) {
    const Real inverse = Real(1) / static_cast<Real>(2 * r + 1);
    const int *first = in;
    const int *last = in + static_cast<qsizetype>(n - 1) * lanes;
    // The window of sample 0: r copies of the first sample, samples 0..r,
    // and copies of the last sample for any of those past the end.
    const int inside = r < n - 1 ? r : n - 1;
    const int beyond = r - inside;
    for (int k = 0; k < lanes; ++k) {
        sums[k] = r * first[k] + beyond * last[k];
    }
    for (int j = 0; j <= inside; ++j) {
        const int *sample = in + static_cast<qsizetype>(j) * lanes;
        for (int k = 0; k < lanes; ++k) {
            sums[k] += sample[k];
        }
    }
    // Stepping from sample i to i + 1 adds sample min(i + r + 1, n - 1) and
    // drops sample max(i - r, 0): the dropped one stays the first while
    // i < r, the added one stays the last from i >= n - 2 - r. Between
    // those bounds neither needs a clamp.
    const int dropMoves = r < n ? r : n;
    const int addStops = n - 2 - r > 0 ? n - 2 - r : 0;
    const int bounds[4] = {0, dropMoves < addStops ? dropMoves : addStops,
                           dropMoves < addStops ? addStops : dropMoves, n};
    for (int part = 0; part < 3; ++part) {
        const int begin = bounds[part];
        const int end = bounds[part + 1];
        if (begin >= end) {
            continue;
        }
        const bool addClamped = begin >= addStops;
        const bool dropClamped = begin < dropMoves;
        const int *add = addClamped ? last : in + static_cast<qsizetype>(begin + r + 1) * lanes;
        const int *drop = dropClamped ? first : in + static_cast<qsizetype>(begin - r) * lanes;
        const int addStep = addClamped ? 0 : lanes;
        const int dropStep = dropClamped ? 0 : lanes;
        int *o = out + static_cast<qsizetype>(begin) * lanes;
        for (int i = begin; i < end; ++i) {
            // Four lanes a step, then the rest: an unoptimised build pays
            // for every trip of the loop.
            int *s = sums;
            int *const fourEnd = sums + (lanes & ~3);
            int *const sEnd = sums + lanes;
            const int *plus = add;
            const int *minus = drop;
            while (s != fourEnd) {
                const int s0 = s[0];
                const int s1 = s[1];
                const int s2 = s[2];
                const int s3 = s[3];
                o[0] = static_cast<int>((static_cast<Real>(s0) + Real(0.5)) * inverse);
                o[1] = static_cast<int>((static_cast<Real>(s1) + Real(0.5)) * inverse);
                o[2] = static_cast<int>((static_cast<Real>(s2) + Real(0.5)) * inverse);
                o[3] = static_cast<int>((static_cast<Real>(s3) + Real(0.5)) * inverse);
                s[0] = s0 + plus[0] - minus[0];
                s[1] = s1 + plus[1] - minus[1];
                s[2] = s2 + plus[2] - minus[2];
                s[3] = s3 + plus[3] - minus[3];
                s += 4;
                o += 4;
                plus += 4;
                minus += 4;
            }
            while (s != sEnd) {
                const int sum = *s;
                *o++ = static_cast<int>((static_cast<Real>(sum) + Real(0.5)) * inverse);
                *s++ = sum + *plus++ - *minus++;
            }
            add += addStep;
            drop += dropStep;
        }
    }
}

struct BlurScratch {
    std::vector<int> a;
    std::vector<int> b;
    std::vector<int> sums;
};

// The channels a blur works on; the others come out as zero.
enum class BlurChannels {
    alpha,
    all
};

// Three box passes over `count` lines of `n` pixels, pixel i of line j at
// base[i * step + j * lineStep]. The samples of a pixel's channels lie side
// by side, each line's after the previous line's.
template <BlurChannels kChannels>
void blurLines(QRgb *base, int n, qsizetype step, int count, qsizetype lineStep, int r,
               BlurScratch &scratch) {
    constexpr int channels = kChannels == BlurChannels::alpha ? 1 : 4;
    const int lanes = count * channels;
    int *a = scratch.a.data();
    int *b = scratch.b.data();
    int *sums = scratch.sums.data();
    int *to = a;
    for (int i = 0; i < n; ++i) {
        const QRgb *pixel = base + i * step;
        for (int j = 0; j < count; ++j) {
            const QRgb value = pixel[j * lineStep];
            if constexpr (kChannels == BlurChannels::alpha) {
                to[0] = static_cast<int>(value >> 24);
            } else {
                to[0] = static_cast<int>(value & 0xFF);
                to[1] = static_cast<int>((value >> 8) & 0xFF);
                to[2] = static_cast<int>((value >> 16) & 0xFF);
                to[3] = static_cast<int>(value >> 24);
            }
            to += channels;
        }
    }
    if (2 * r + 1 < kFloatWindowLimit) {
        boxPass<float>(a, b, sums, n, lanes, r);
        boxPass<float>(b, a, sums, n, lanes, r);
        boxPass<float>(a, b, sums, n, lanes, r);
    } else {
        boxPass<double>(a, b, sums, n, lanes, r);
        boxPass<double>(b, a, sums, n, lanes, r);
        boxPass<double>(a, b, sums, n, lanes, r);
    }
    // Means of bytes are bytes again.
    const int *from = b;
    for (int i = 0; i < n; ++i) {
        QRgb *pixel = base + i * step;
        for (int j = 0; j < count; ++j) {
            if constexpr (kChannels == BlurChannels::alpha) {
                pixel[j * lineStep] = static_cast<QRgb>(from[0]) << 24;
            } else {
                pixel[j * lineStep] =
                    static_cast<QRgb>(from[0]) | (static_cast<QRgb>(from[1]) << 8) |
                    (static_cast<QRgb>(from[2]) << 16) | (static_cast<QRgb>(from[3]) << 24);
            }
            from += channels;
        }
    }
}

// Three box passes of `r` over the channels of each row, then of each
// column: close to a Gaussian. Rows and columns are blurred in blocks that
// share the scratch buffers; a block of columns is read row by row.
template <BlurChannels kChannels>
void blurChannels(QImage &image, int r) {
    constexpr int channels = kChannels == BlurChannels::alpha ? 1 : 4;
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0) {
        return;
    }
    r = std::clamp(r, 1, kMaxBlurRadius);
    constexpr int block = kBlurLanes / channels;
    BlurScratch scratch;
    scratch.a.resize(static_cast<std::size_t>(std::max(w, h)) * block * channels);
    scratch.b.resize(scratch.a.size());
    scratch.sums.resize(std::size_t{block} * channels);
    auto *bits = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = 0; y < h; y += block) {
        blurLines<kChannels>(bits + y * stride, w, 1, std::min(block, h - y), stride, r, scratch);
    }
    for (int x = 0; x < w; x += block) {
        blurLines<kChannels>(bits + x, h, stride, std::min(block, w - x), 1, r, scratch);
    }
}

} // namespace

void blurAlpha(QImage &image, int radius) {
    if (radius <= 0 || image.isNull()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurChannels<BlurChannels::alpha>(image, std::max(1, radius / 3));
}

void blurImage(QImage &image, qreal sigma) {
    if (sigma <= 0 || image.isNull()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of width w have the variance of a Gaussian of sigma when
    // w² = 4σ² + 1; premultiplied channels blur without dark fringes.
    const int r =
        std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    blurChannels<BlurChannels::all>(image, r);
}

qreal devicePixelScale(const QPainter &painter) {
    // The device transform holds both the target's pixel ratio and any
    // scale the painter was given; the widget a painter was opened on may
    // be redirected into a device of another ratio.
    const QTransform t = painter.deviceTransform();
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (scale > 0 && std::isfinite(scale)) {
        return std::clamp(scale, 0.25, 8.0);
    }
    const QPaintEngine *engine = painter.paintEngine();
    if (engine != nullptr && engine->paintDevice() != nullptr) {
        return engine->paintDevice()->devicePixelRatioF();
    }
    return 1.0;
}

namespace {

// The whole blurred shape of a shadow, `logical` in size at `dpr`, its
// rounded rectangle `margin` in from each side.
QImage fullShadow(const QSize &logical, qreal dpr, int margin, const QSizeF &shape, double r,
                  const BoxShadow &shadow) {
    QImage mask(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), shape), r, r);
        p.fillPath(path, Qt::black);
    }
    // Blur "radius" of a box shadow reads as twice the deviation.
    blurAlpha(mask, static_cast<int>(std::round(shadow.blur * dpr)));
    QPainter tint(&mask);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(mask.rect(), shadow.color);
    tint.end();
    return mask;
}

// Along one axis of the whole picture (device pixels): the run of lines,
// from `first` to `last`, that are all the same line. Past the corners'
// arcs every line across a straight side of the rectangle is the same
// before the blur, one more pixel kept for the edge's smoothing, and the
// blur (three box passes of its radius) reads `reach` lines each way.
struct SameLines {
    int first = 0;
    int last = -1;
    [[nodiscard]] int count() const { return last - first + 1; }
};

SameLines sameLines(qreal start, qreal end, qreal radius, int reach) {
    const int first = static_cast<int>(std::ceil(start + radius)) + 1 + reach;
    const int last = static_cast<int>(std::floor(end - radius)) - 2 - reach;
    return {first, last};
}

// The picture with each run of same lines cut to its first line.
QImage cutSameLines(const QImage &full, SameLines columns, SameLines rows) {
    const int dropColumns = std::max(0, columns.count() - 1);
    const int dropRows = std::max(0, rows.count() - 1);
    QImage cut(full.width() - dropColumns, full.height() - dropRows, full.format());
    const int keepLeft = dropColumns > 0 ? columns.first + 1 : full.width();
    const auto pixel = qsizetype(sizeof(QRgb));
    for (int y = 0; y < cut.height(); ++y) {
        const int from = dropRows > 0 && y > rows.first ? y + dropRows : y;
        const uchar *in = full.constScanLine(from);
        uchar *out = cut.scanLine(y);
        std::memcpy(out, in, static_cast<std::size_t>(keepLeft * pixel));
        if (dropColumns > 0) {
            std::memcpy(out + keepLeft * pixel, in + (keepLeft + dropColumns) * pixel,
                        static_cast<std::size_t>((full.width() - keepLeft - dropColumns) * pixel));
        }
    }
    return cut;
}

// One axis of the pieces the cut picture is drawn in: in the whole
// picture's lines, where each piece starts and how long it is, and where
// it starts in the cut one. The middle piece is the one kept line, drawn
// `count` times as long.
struct Span {
    int start = 0;
    int length = 0;
    int cutStart = 0;
    int cutLength = 0;
};

std::vector<Span> spans(int fullLength, SameLines same) {
    if (same.count() < 2) {
        return {{0, fullLength, 0, fullLength}};
    }
    const int tail = fullLength - same.last - 1;
    return {{0, same.first, 0, same.first},
            {same.first, same.count(), same.first, 1},
            {same.last + 1, tail, same.first + 1, tail}};
}

} // namespace

void paintBoxShadow(QPainter &painter, const QRectF &rect, double radius, const BoxShadow &shadow,
                    QString *cacheKey) {
    if (shadow.color.alpha() == 0) {
        return;
    }
    const QRectF shape =
        rect.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    if (shape.width() <= 0 || shape.height() <= 0) {
        return;
    }
    const qreal dpr = devicePixelScale(painter);
    const int margin = static_cast<int>(std::ceil(shadow.blur));
    const QSize logical(static_cast<int>(std::ceil(shape.width())) + 2 * margin,
                        static_cast<int>(std::ceil(shape.height())) + 2 * margin);
    const double r = std::max(0.0, radius + shadow.spread);
    const QPointF origin = shape.topLeft() + shadow.offset - QPointF(margin, margin);
    // A painter on pixels (the raster engine's) that only moves and scales
    // alike along both axes draws the picture as pieces of whole device
    // pixels, each where it lies in the whole picture: the cache keeps one
    // line of each straight side, and a panel's shadow takes the size of its
    // corners instead of its own (0.3 MB for the home panel's). Any other,
    // and a painter that records (a picture, a printer), draws the whole.
    const QTransform toDevice = painter.deviceTransform();
    const QPaintEngine *engine = painter.paintEngine();
    const bool pieces = engine != nullptr && engine->type() == QPaintEngine::Raster &&
                        toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
                        qFuzzyCompare(toDevice.m11(), toDevice.m22());
    const QString key = QStringLiteral("lirva-shadow:%1x%2:%3:%4:%5:%6%7")
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(r)
                            .arg(shadow.blur)
                            .arg(dpr)
                            .arg(shadow.color.rgba(), 0, 16)
                            .arg(pieces ? QString() : QStringLiteral(":whole"));
    if (cacheKey != nullptr) {
        *cacheKey = key;
    }
    const QSize device = logical * dpr;
    const int blurRadius = static_cast<int>(std::round(shadow.blur * dpr));
    const int reach = blurRadius <= 0 ? 0 : 3 * std::max(1, blurRadius / 3);
    // From the key's sizes alone, so that a picture found in the cache is cut
    // as it is drawn: a shape a fraction narrower shares the key, and the
    // straight part of its sides ends before that of the widest one.
    const SameLines columns =
        sameLines(margin * dpr, (logical.width() - margin - 1) * dpr, r * dpr, reach);
    const SameLines rows =
        sameLines(margin * dpr, (logical.height() - margin - 1) * dpr, r * dpr, reach);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage full = fullShadow(logical, dpr, margin, shape.size(), r, shadow);
        if (pieces) {
            full = cutSameLines(full, columns, rows);
        }
        pixmap = QPixmap::fromImage(full);
        // The pieces are drawn in device pixels, the whole at the ratio.
        pixmap.setDevicePixelRatio(pieces ? 1.0 : dpr);
        QPixmapCache::insert(key, pixmap);
    }
    if (!pieces) {
        painter.drawPixmap(origin, pixmap);
        return;
    }
    // In device pixels, where the whole picture of the device's ratio would
    // land: its place rounded as the raster engine rounds it, half away from
    // zero, so that a clip of many rectangles, which draws each piece on its
    // own, rounds them all alike.
    const QPointF place = toDevice.map(origin);
    const QPointF at(std::round(place.x()), std::round(place.y()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // What the painter adds after its world transform (the device's own
    // ratio, a redirection's offset) stays; the world transform is undone.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    const std::vector<Span> across = spans(device.width(), columns);
    const std::vector<Span> down = spans(device.height(), rows);
    for (const Span &row : down) {
        for (const Span &column : across) {
            if (row.length <= 0 || column.length <= 0) {
                continue;
            }
            const QRectF target(at.x() + column.start, at.y() + row.start, column.length,
                                row.length);
            const QRectF source(column.cutStart, row.cutStart, column.cutLength, row.cutLength);
            if (target.size() == source.size()) {
                painter.drawPixmap(target.topLeft(), pixmap, source);
            } else {
                painter.drawPixmap(target, pixmap, source);
            }
        }
    }
    painter.restore();
}

} // namespace lirva::app::ui
