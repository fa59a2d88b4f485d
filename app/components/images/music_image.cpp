#include "app/components/images/music_image.h"

#include "app/components/images/image_loader.h"
#include "app/ui/animation_clock.h"
#include "app/ui/box_shadow.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/ui_assets.h"
#include "utils/spawn.h"
#include "utils/x_string.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirva::app::components::images {

using ui::UiAssets;
using ui::theme::UiKitRolesB;

namespace {

// `image` tinted by `tint` when given (the splash mark coloured like the
// artwork) and cut to rounded corners of `radius` pixels when above 0.
QImage musicImageTintedAndRounded(const QImage &image, const std::optional<QColor> &tint,
                                  qreal radius) {
    // Both composition modes below work through the picture's alpha, so it is first brought into a
    // format that has an alpha channel.
    QImage picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    if (tint) {
        // SourceIn keeps the fill only where the picture is opaque, in proportion to its alpha:
        // the shape stays and its own colours are replaced by the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(picture.rect(), *tint);
    }
    if (radius > 0) {
        // What lies outside the rounded square goes: the picture is drawn
        // as it is, without a clip of its own at every paint.
        QPainterPath outside;
        outside.addRect(picture.rect());
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(picture.rect()), radius, radius);
        p.setRenderHint(QPainter::Antialiasing);
        // DestinationOut erases by the alpha of what is painted. Black serves here just as an
        // opaque colour and never shows; the antialiased path leaves soft corner edges.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(outside.subtracted(rounded), Qt::black);
    }
    return picture;
}

} // namespace

// The theme is held by reference, so it must outlive the widget.
MusicImage::MusicImage(const ui::theme::CustomTheme &theme, QWidget *parent)
    : QWidget(parent), m_theme(theme) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The widget may leave pixels unpainted, such as those outside rounded corners, so Qt must
    // draw what lies behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Theme colours are read at paint time and the cached pictures hold none of them, so a repaint
    // is enough.
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

// Zero, negative, infinite and NaN widths all give 0, which startLoad takes as nothing to load.
int MusicImage::drawnEdge(qreal width) {
    if (!std::isfinite(width) || width <= 0) {
        return 0;
    }
    return static_cast<int>(std::floor(width));
}

// Rounds down twice, first to whole logical pixels and then to device pixels. A width of 100.6 at
// ratio 1.5 gives 100, then 150; 33.9 at 1.25 gives 33, then 41.25, so 41.
int MusicImage::pixelEdge(qreal width, qreal devicePixelRatio) {
    return static_cast<int>(std::floor(devicePixelRatio * drawnEdge(width)));
}

QString MusicImage::requestUrl(const QString &urlTemplate, qreal width, qreal devicePixelRatio) {
    return utils::XString::imageUrl(urlTemplate, pixelEdge(width, devicePixelRatio));
}

// An empty template counts as no URL, so the rest of the class tests just for presence. Setting
// the same template again returns early and keeps the loaded image or the running load.
void MusicImage::setUrlTemplate(std::optional<QString> urlTemplate) {
    if (urlTemplate && urlTemplate->isEmpty()) {
        urlTemplate.reset();
    }
    if (urlTemplate == m_template) {
        return;
    }
    m_template = std::move(urlTemplate);
    reload();
}

void MusicImage::setArtwork(std::optional<apple::Artwork> artwork) {
    m_artwork = std::move(artwork);
    m_localMark = {};
    m_noUrlPicture = {};
    update();
}

void MusicImage::setImageWidth(qreal width) {
    if (width == m_width) {
        return;
    }
    // Only a change in whole pixels needs new pictures: going from 100.2 to 100.7 keeps the edge
    // at 100 and the loaded image, while the skeleton still follows the exact width.
    const bool edgeChanged = drawnEdge(width) != drawnEdge(m_width);
    m_width = width;
    setFixedSize(drawnEdge(width), drawnEdge(width));
    updateGeometry();
    if (edgeChanged) {
        m_localMark = {};
        m_noUrlPicture = {};
        reload();
    }
}

void MusicImage::setLoadingFlag(bool loading) {
    m_loadingFlag = loading;
    update();
}

void MusicImage::setCornerRadius(qreal radius) {
    // The corners are baked into the no-URL picture, so a new radius discards it. A loaded image
    // is clipped at paint time and needs no reload.
    if (radius != m_radius) {
        m_noUrlPicture = {};
    }
    m_radius = radius;
    update();
}

void MusicImage::setSkeletonAllowed(bool allowed) {
    m_skeletonAllowed = allowed;
    update();
}

void MusicImage::setLoader(ImageLoader *loader) {
    m_loader = loader;
    reload();
}

void MusicImage::setAnimationClock(ui::AnimationClock *clock) {
    m_clock = clock;
    // A ticket is tied to the clock it was made with. It is dropped here, and showEvent makes the
    // next one on the new clock.
    if (m_ticket != nullptr) {
        delete m_ticket;
        m_ticket = nullptr;
    }
}

void MusicImage::setDevicePixelRatioOverride(qreal ratio) {
    m_dprOverride = ratio;
    m_localMark = {};
    m_noUrlPicture = {};
    reload();
}

// An override of zero or less means none, and the widget's own ratio applies.
qreal MusicImage::effectivePixelRatio() const {
    return m_dprOverride > 0 ? m_dprOverride : devicePixelRatioF();
}

QSize MusicImage::sizeHint() const {
    return {drawnEdge(m_width), drawnEdge(m_width)};
}

// Listeners hear only real changes. The phase is stored before the signal, so a slot that calls
// phase() sees the new value.
void MusicImage::setPhase(Phase phase) {
    if (phase == m_phase) {
        return;
    }
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
    update();
}

void MusicImage::reload() {
    // Raising the number makes any load still running stale: its coroutine finds the mismatch and
    // drops its result. The phase must go back to idle too, or startLoad would refuse to start.
    ++m_generation;
    m_image = {};
    setPhase(Phase::idle);
    if (isVisible()) {
        startLoad();
    }
}

// Safe to call repeatedly: while a load runs or once it has succeeded, nothing happens. A failed
// phase does not block a new try.
void MusicImage::startLoad() {
    if (!m_template || drawnEdge(m_width) == 0 || m_phase == Phase::loading ||
        m_phase == Phase::loaded) {
        return;
    }
    const qreal ratio = effectivePixelRatio();
    const QString url = requestUrl(*m_template, m_width, ratio);
    const int edge = pixelEdge(m_width, ratio);
    ImageLoader &loader = m_loader != nullptr ? *m_loader : ImageLoader::shared();
    // Taken before the phase changes, so if a phaseChanged slot triggers a reload, this load is
    // already outdated when it finishes.
    const quint64 generation = ++m_generation;
    setPhase(Phase::loading);
    // The lambda captures nothing and takes everything as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would live in `run`, which is gone once startLoad
    // returns while the load may still be waiting.
    auto run = [](QPointer<MusicImage> self, ImageLoader *imageLoader, QString address, int pixels,
                  quint64 wanted) -> QCoro::Task<void> {
        QImage image;
        bool failed = false;
        try {
            image = co_await imageLoader->loadAsync(address, pixels);
        } catch (const std::exception &) {
            failed = true;
        }
        // The widget may have been destroyed or given another request during the wait. This check
        // comes before the failure is looked at, so an outdated failure cannot disturb a newer
        // load.
        if (!self || self->m_generation != wanted) {
            co_return;
        }
        if (failed) {
            self->setPhase(Phase::failed);
            co_return;
        }
        // The image is in place before the phase changes, because listeners of phaseChanged may
        // read image() at once.
        self->m_image = image;
        // Makes the image's logical size equal the drawn edge: 41 pixels for an edge of 33 gives a
        // ratio of about 1.24, not the screen's 1.25. The edge cannot have changed since the
        // start, as that would have raised the generation.
        self->m_image.setDevicePixelRatio(static_cast<qreal>(pixels) /
                                          qMax(1, drawnEdge(self->m_width)));
        self->setPhase(Phase::loaded);
    };
    utils::spawn(run(QPointer<MusicImage>(this), &loader, url, edge, generation));
}

void MusicImage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A failed image gets another chance each time it comes into view.
    if (m_phase == Phase::failed) {
        setPhase(Phase::idle);
    }
    startLoad();
    if (!m_template && m_loadingFlag && m_skeletonAllowed) {
        if (m_ticket == nullptr) {
            m_ticket = new ui::AnimationTicket(this, m_clock);
        }
        m_ticket->setActive(true);
    }
}

void MusicImage::hideEvent(QHideEvent *event) {
    // Deactivated while hidden; showEvent activates it again.
    if (m_ticket != nullptr) {
        m_ticket->setActive(false);
    }
    QWidget::hideEvent(event);
}

void MusicImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int edge = drawnEdge(m_width);
    const QRectF box(0, 0, edge, edge);
    // The skeleton comes first: it needs both the loading flag and no URL. With a URL the
    // placeholder covers the loading time instead.
    if (!m_template && m_loadingFlag && m_skeletonAllowed) {
        // The skeleton's own radius: it is a box of the unrounded width.
        const qint64 now = m_ticket != nullptr ? m_ticket->clock().nowMs() : 0;
        ui::paintSkeleton(painter, QRectF(0, 0, m_width, m_width), m_theme.theme(), now);
        return;
    }
    if (!m_template) {
        // Its picture is rounded already.
        paintNoUrl(painter, box);
        return;
    }
    if (m_radius > 0) {
        clipToRoundedBox(painter, box);
    }
    // Idle, loading and failed all end in the placeholder, as does a loaded image that is null.
    if (m_phase == Phase::loaded && !m_image.isNull()) {
        painter.drawImage(box, m_image);
    } else {
        paintPlaceholder(painter, box);
    }
}

void MusicImage::paintPlaceholder(QPainter &painter, const QRectF &box) {
    // With an artwork the placeholder is a plain colour fill, so no picture is decoded or kept.
    if (m_artwork) {
        paintPlaceHolderImage(painter, box, m_artwork, m_theme);
        return;
    }
    // Decoded for the device painted on, which a rendering into a pixmap of
    // another ratio than the screen's may change.
    const int loadingPixels =
        pixelEdge(m_width, std::max(effectivePixelRatio(), ui::devicePixelScale(painter)));
    // Decoded again only when the device edge differs from the kept picture's, so repeated paints
    // at one size reuse it.
    if (m_localMark.isNull() || m_localMark.width() != loadingPixels) {
        m_localMark = UiAssets::decodeAt(QString::fromLatin1(UiAssets::kLoadingImage),
                                         QSize(loadingPixels, loadingPixels));
    }
    if (m_localMark.isNull()) {
        paintMusicArtworkFallback(painter, box, m_theme);
    } else {
        painter.drawImage(box, m_localMark);
    }
}

namespace {

// The no-URL pictures made last, shared by the tiles of the same edge, tint
// and corners (a grid's scroll makes a row of tiles at a time). Made and
// read on the UI thread only.
struct NoUrlPicture {
    int pixels = 0;
    std::optional<QRgb> tint;
    qreal radius = 0;
    QImage picture;
};

// A list ordered by last use. The key compares the tint as a plain QRgb and the radius in device
// pixels, and every part must match exactly.
QImage sharedNoUrlPicture(int pixels, const std::optional<QColor> &tint, qreal radius) {
    static std::vector<NoUrlPicture> made;
    const std::optional<QRgb> key = tint ? std::optional<QRgb>(tint->rgba()) : std::nullopt;
    for (auto it = made.begin(); it != made.end(); ++it) {
        if (it->pixels == pixels && it->tint == key && it->radius == radius) {
            // Moves the hit to the front and shifts those before it back by one: with A, B, C, D
            // and a hit on C the order becomes C, A, B, D.
            std::rotate(made.begin(), it, it + 1);
            return made.front().picture;
        }
    }
    const QImage mark =
        UiAssets::decodeAt(QString::fromLatin1(UiAssets::kSplashMark), QSize(pixels, pixels));
    // A failed decode is not stored, so a later call tries again.
    if (mark.isNull()) {
        return {};
    }
    constexpr std::size_t kKept = 16;
    // Makes room before inserting, so the list never exceeds kKept; the last entry is the one
    // unused for longest.
    if (made.size() == kKept) {
        made.pop_back();
    }
    made.insert(made.begin(),
                NoUrlPicture{pixels, key, radius, musicImageTintedAndRounded(mark, tint, radius)});
    return made.front().picture;
}

} // namespace

void MusicImage::clipToRoundedBox(QPainter &painter, const QRectF &box) const {
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);
}

void MusicImage::paintNoUrl(QPainter &painter, const QRectF &box) {
    // The larger of the two ratios is used, so a painter with a finer scale than the widget's does
    // not get an enlarged picture.
    const int markPixels =
        pixelEdge(m_width, std::max(effectivePixelRatio(), ui::devicePixelScale(painter)));
    if (m_noUrlPicture.isNull() || m_noUrlPicture.width() != markPixels) {
        std::optional<QColor> tint;
        if (m_artwork && m_artwork->bgColor) {
            tint = m_artwork->bgColor;
        }
        // Tinted and rounded once, not at every paint: each paint of a tile
        // in view (a scroll paints many) tinted a copy of the mark and drew
        // it through a rounded clip, three of the painter's slowest fills.
        const qreal scale = box.width() > 0 ? markPixels / box.width() : 1.0;
        m_noUrlPicture = sharedNoUrlPicture(markPixels, tint, m_radius * scale);
    }
    if (m_noUrlPicture.isNull()) {
        // The fallback is drawn fresh and not rounded beforehand, so it needs the clip.
        if (m_radius > 0) {
            clipToRoundedBox(painter, box);
        }
        paintMusicArtworkFallback(painter, box, m_theme);
        return;
    }
    const qreal ratio = ui::devicePixelScale(painter);
    // Holds when the painter does not scale or rotate and the sizes agree: 150 pixels for an edge
    // of 100 at 1.5. An edge of 33 at 1.25 needs 41.25 but has 41, so it takes the scaled drawing
    // below.
    if (painter.transform().type() <= QTransform::TxTranslate &&
        QSizeF(m_noUrlPicture.size()) == box.size() * ratio) {
        // Pixel for pixel: a plain copy, which the painter does at once
        // instead of through its smooth scaling.
        QImage exact = m_noUrlPicture;
        // Set on a copy, so the kept picture's own ratio stays as it was.
        exact.setDevicePixelRatio(ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(box.topLeft(), exact);
        return;
    }
    painter.drawImage(box, m_noUrlPicture);
}

void paintPlaceHolderImage(QPainter &painter, const QRectF &box,
                           const std::optional<apple::Artwork> &artwork,
                           const ui::theme::CustomTheme &theme) {
    if (artwork) {
        painter.fillRect(box,
                         artwork->bgColor.value_or(UiKitRolesB::placeholderFill(theme.theme())));
        return;
    }
    // Reached only without an artwork. Nothing is kept between calls here, unlike in
    // MusicImage::paintPlaceholder, which holds its decoded picture.
    const qreal dpr = ui::devicePixelScale(painter);
    const QImage loading =
        UiAssets::decodeAt(QString::fromLatin1(UiAssets::kLoadingImage),
                           QSize(qFloor(box.width() * dpr), qFloor(box.height() * dpr)));
    if (loading.isNull()) {
        paintMusicArtworkFallback(painter, box, theme);
    } else {
        painter.drawImage(box, loading);
    }
}

void paintMusicArtworkFallback(QPainter &painter, const QRectF &box,
                               const ui::theme::CustomTheme &theme) {
    ui::paintBrandMark(painter, box, theme.colors().primary);
}

} // namespace lirva::app::components::images
