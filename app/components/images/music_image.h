#pragma once

#include "app/apple/common/resource_values.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::ui::theme {
class CustomTheme;
}
namespace lirva::app::ui {
class AnimationClock;
class AnimationTicket;
} // namespace lirva::app::ui

namespace lirva::app::components::images {

class ImageLoader;

// Catalogue artwork drawn at exactly the pixel size it takes on screen: the
// URL template's "{w}" and "{h}" and the decode size are both the pixel
// edge. While loading or after a failure it shows the placeholder; a failed
// image is tried again the next time the view is shown. Without a URL it
// shows a skeleton (loading) or the tinted splash mark.
class MusicImage : public QWidget {
    Q_OBJECT

public:
    enum class Phase {
        idle,
        loading,
        loaded,
        failed
    };

    MusicImage(const ui::theme::CustomTheme &theme, QWidget *parent = nullptr);

    // The edge drawn: the width rounded toward zero to whole pixels.
    [[nodiscard]] static int drawnEdge(qreal width);
    // The edge decoded and requested: the device pixels of the drawn edge.
    [[nodiscard]] static int pixelEdge(qreal width, qreal devicePixelRatio);
    // The URL requested for a template at a width and pixel ratio.
    [[nodiscard]] static QString requestUrl(const QString &urlTemplate, qreal width,
                                            qreal devicePixelRatio);

    void setUrlTemplate(std::optional<QString> urlTemplate);
    void setArtwork(std::optional<apple::Artwork> artwork);
    // Only the width is used: the image is a square of it.
    void setImageWidth(qreal width);
    void setLoadingFlag(bool loading);
    // Rounded corners (the round variant); 0 for none.
    void setCornerRadius(qreal radius);
    // Without the skeleton even when loading (the artist header).
    void setSkeletonAllowed(bool allowed);
    void setLoader(ImageLoader *loader);
    void setAnimationClock(ui::AnimationClock *clock);
    // The pixel ratio to load for, when it is not the screen's (rendering
    // offscreen for another display).
    void setDevicePixelRatioOverride(qreal ratio);

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] qreal effectivePixelRatio() const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void phaseChanged(lirva::app::components::images::MusicImage::Phase phase);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reload();
    void startLoad();
    void setPhase(Phase phase);
    void paintPlaceholder(QPainter &painter, const QRectF &box);
    void paintNoUrl(QPainter &painter, const QRectF &box);
    void clipToRoundedBox(QPainter &painter, const QRectF &box) const;

    const ui::theme::CustomTheme &m_theme;
    std::optional<QString> m_template;
    std::optional<apple::Artwork> m_artwork;
    qreal m_width = 0;
    bool m_loadingFlag = false;
    bool m_skeletonAllowed = true;
    qreal m_radius = 0;
    qreal m_dprOverride = 0;
    ImageLoader *m_loader = nullptr;
    ui::AnimationTicket *m_ticket = nullptr;
    ui::AnimationClock *m_clock = nullptr;
    Phase m_phase = Phase::idle;
    QImage m_image;
    QImage m_localMark; // the loading picture, decoded at the edge
    // Without a URL: the splash mark decoded at the edge, tinted and rounded.
    QImage m_noUrlPicture;
    quint64 m_generation = 0;
};

// A square of the artwork's background colour (the theme's surface without
// one); without an artwork the loading picture, else the brand mark.
void paintPlaceHolderImage(QPainter &painter, const QRectF &box,
                           const std::optional<apple::Artwork> &artwork,
                           const ui::theme::CustomTheme &theme);

// The brand mark centred at 60 % of the shorter side in the primary colour.
void paintMusicArtworkFallback(QPainter &painter, const QRectF &box,
                               const ui::theme::CustomTheme &theme);

} // namespace lirva::app::components::images
