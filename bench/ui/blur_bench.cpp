// The blurs the UI makes on its own thread: the ambient backdrop of the wide
// resource header (a 640-pixel copy of the artwork, every channel, sigma 26)
// and the alpha of a box shadow (the header's artwork shadow, a 264-pixel
// box with a blur of 28, at pixel ratios 1 and 2). Each iteration blurs a
// fresh copy of the same picture, so the copy is part of the time.
#include "app/ui/box_shadow.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <benchmark/benchmark.h>

namespace {

using namespace lirva::app;

// Something like artwork: a diagonal gradient with a few hard-edged shapes.
QImage blurBenchArtwork(int edge) {
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, edge, edge);
    gradient.setColorAt(0, QColor(0xFF, 0x4D, 0x8D));
    gradient.setColorAt(1, QColor(0x5B, 0x7C, 0xFF));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xA5, 0x6B, 0xFF));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(edge * 0.1, edge * 0.2, edge * 0.5, edge * 0.5));
    painter.fillRect(QRectF(edge * 0.55, edge * 0.05, edge * 0.35, edge * 0.8), Qt::white);
    return image;
}

void BM_BlurImageAmbient(benchmark::State &state) {
    const QImage source = blurBenchArtwork(640);
    for (auto _ : state) {
        QImage image = source;
        ui::blurImage(image, 26);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BlurImageAmbient)->Unit(benchmark::kMillisecond);

// The mask paintBoxShadow blurs: the rounded box with a margin of the blur
// on each side, at pixel ratio `state.range(0)`.
void BM_BlurAlphaShadow(benchmark::State &state) {
    const int ratio = static_cast<int>(state.range(0));
    const int box = 264;
    const int blur = 28;
    const int edge = (box + 2 * blur) * ratio;
    QImage mask(edge, edge, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(QRectF(blur, blur, box, box), 20, 20);
        painter.fillPath(path, Qt::black);
    }
    for (auto _ : state) {
        QImage image = mask;
        ui::blurAlpha(image, blur * ratio);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["edge"] = edge;
}
BENCHMARK(BM_BlurAlphaShadow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
