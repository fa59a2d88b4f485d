/*
 * Answers a paint's request for a picture at once with what is at hand and fetches the rest behind
 * it. A miss in `artwork` goes to the front of the queue, `pump` starts loads while slots are
 * free, and `loadAsync` files each result under ready or failed, emits `changed` and pumps again,
 * so the next paint finds it. The containers have no lock: they are used on the object's own
 * thread, and only the rounding runs on a worker. The app's own pictures take a separate,
 * synchronous path through `picture`.
 */
#include "app/components/song/list/song_row_artwork.h"

#include "app/components/images/image_loader.h"
#include "app/components/images/music_image.h"
#include "app/ui/ui_assets.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <qcoro/qcorofuture.h>

namespace lirva::app::components::song {

namespace {

// Pictures kept per tint and size before the memory starts over.
constexpr int kSongRowPictureLimit = 64;

} // namespace

// Runs on worker threads as well, so it touches nothing but its arguments. The result has the
// input's pixel size, and `radius` is in those pixels.
QImage songRowRounded(const QImage &image, qreal radius) {
    if (image.isNull()) {
        return image;
    }
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(rounded.rect(), image);
    // The painter must let go of the image before it is handed out.
    painter.end();
    return rounded;
}

SongRowArtwork::SongRowArtwork(SongArtworkLoad load, QObject *parent)
    : QObject(parent), load_(std::move(load)) {
    ready_.setMaxCost(kBudgetKiB);
    if (!load_) {
        load_ = [](QString url, int pixelEdge) {
            return images::ImageLoader::shared().loadAsync(std::move(url), pixelEdge);
        };
    }
}

SongRowArtwork::~SongRowArtwork() {
    *alive_ = false;
}

// The radius is not part of the key: a second call with the same template and pixel edge gets the
// picture rounded for the first.
SongRowArtwork::Lookup SongRowArtwork::artwork(const QString &urlTemplate, int edge, qreal ratio,
                                               qreal radius) {
    Key key{urlTemplate, images::MusicImage::pixelEdge(edge, ratio)};
    if (const QImage *image = ready_.object(key)) {
        return {State::ready, *image};
    }
    if (failed_.contains(key)) {
        return {State::failed, {}};
    }
    // `wanted_` covers waiting and running requests alike. A running one is no longer in the
    // queue, so the loop finds nothing and no second load starts.
    if (wanted_.contains(key)) {
        // Asked again: to the front of the queue when it is still waiting.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->key == key) {
                Request request = std::move(*it);
                queue_.erase(it);
                queue_.push_front(std::move(request));
                break;
            }
        }
        return {State::loading, {}};
    }
    wanted_.insert(key);
    const QString url = images::MusicImage::requestUrl(urlTemplate, edge, ratio);
    queue_.push_front({std::move(key), url, radius * ratio});
    // The newest request is at the front, so the one dropped is the longest unasked. It must leave
    // `wanted_` too, or its row would stay in `loading` and not be asked for again.
    if (static_cast<int>(queue_.size()) > kMaxQueued) {
        wanted_.remove(queue_.back().key);
        queue_.pop_back();
    }
    pump();
    return {State::loading, {}};
}

void SongRowArtwork::pump() {
    while (running_ < kMaxLoads && !queue_.empty()) {
        Request request = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        utils::spawn(loadAsync(std::move(request)));
    }
}

QCoro::Task<void> SongRowArtwork::loadAsync(Request request) {
    // This copy outlives the object: after the awaits it tells whether `this` may still be
    // touched, so no member is used before the check below.
    const std::shared_ptr<bool> alive = alive_;
    QImage image;
    try {
        image = co_await load_(request.url, request.key.pixels);
    } catch (const std::exception &) {
        image = {};
    }
    if (!image.isNull()) {
        // Rounding is pixel work: off the UI thread too.
        QFuture<QImage> rounding = QtConcurrent::run(&songRowRounded, image, request.radius);
        image = co_await rounding;
    }
    if (!*alive) {
        co_return;
    }
    --running_;
    wanted_.remove(request.key);
    if (image.isNull()) {
        failed_.insert(request.key);
    } else {
        // Cost is in KiB and at least 1: a 96 by 96 picture of 4 bytes a pixel is 36864 bytes,
        // cost 36, and 682 of them fit the budget.
        const int cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        ready_.insert(request.key, new QImage(std::move(image)), cost);
    }
    Q_EMIT changed();
    pump();
}

QImage SongRowArtwork::picture(Picture asset, std::optional<QColor> tint, int edge, qreal ratio,
                               qreal radius) {
    const int pixels = images::MusicImage::pixelEdge(edge, ratio);
    // Rounding takes bits 0 to 7 of the key, the edge bits 8 to 23, the tint bits 24 to 56, the
    // asset bits 62 up. An untinted splash at 96 pixels rounded by 16 has the key 96 * 256 + 16 =
    // 24592.
    const auto roundPixels = static_cast<quint64>(qRound(radius * ratio)) & 0xFF;
    // Asset, tint (its alpha bit set when there is one), size, rounding.
    const quint64 key = (static_cast<quint64>(asset) << 62) |
                        (static_cast<quint64>(tint ? tint->rgba() | 0x1'0000'0000ULL : 0) << 24) |
                        (static_cast<quint64>(pixels & 0xFFFF) << 8) | roundPixels;
    const auto found = pictures_.constFind(key);
    if (found != pictures_.cend()) {
        return *found;
    }
    ui::UiAssets::ensureLoaded();
    const QString path = QString::fromLatin1(
        asset == Picture::splash ? ui::UiAssets::kSplashMark : ui::UiAssets::kLoadingImage);
    QImage image = ui::UiAssets::decodeAt(path, QSize(pixels, pixels));
    if (!image.isNull() && tint) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // SourceIn keeps the picture's alpha and replaces its colour with the tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    image = songRowRounded(image, radius * ratio);
    if (pictures_.size() >= kSongRowPictureLimit) {
        pictures_.clear();
    }
    pictures_.insert(key, image);
    return image;
}

// Until this runs, a failed key is answered from `failed_` without a new load.
void SongRowArtwork::forgetFailures() {
    failed_.clear();
}

} // namespace lirva::app::components::song
