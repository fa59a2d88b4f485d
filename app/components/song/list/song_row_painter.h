#pragma once

#include "app/components/song/list/song_list_model.h"

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>

#include <memory>
#include <optional>

class QPainter;

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::song {

class SongRowArtwork;

// What one painted row shows of its song.
struct SongRowContent {
    QString title;
    QString artist;
    QString album;
    // Empty: the row keeps no room for a release date.
    QString release;
    bool greyed = false;
    bool isExplicit = false;
    bool canUseSongId = false;
    std::optional<qint64> rating;
    SongFilterMark filter = SongFilterMark::none;
    SongPlayMark play = SongPlayMark::none;
    int duplicateCount = 1;
    // The artwork: its URL template and its colours, as the card's image has
    // them.
    bool hasArtwork = false;
    std::optional<QString> artworkUrl;
    std::optional<QColor> artworkColor;
};

class SongRowPainter;

// With a painter, texts it formatted before are taken from its memory.
[[nodiscard]] SongRowContent songRowContent(const apple::Song &song, int duplicateCount,
                                            SongFilterMark filter, SongPlayMark play,
                                            const SongRowPainter *painter = nullptr);

// Where the pieces of a row sit, in the view's coordinates; empty rectangles
// for pieces the row does not show. The same places as the song card's.
struct SongRowGeometry {
    // The whole item, divider included.
    QRect row;
    // The tappable surface of the row (slid with a swipe).
    QRect body;
    QRect image;
    QRect explicitMark;
    QRect title;
    QRect badge;
    QRect artist;
    // Where the artist's name is painted on its line: the artist's link.
    QRect artistLink;
    QRect release;
    QRect album;
    QRect filter;
    QRect favorite;
    // The divider's line, half-way down the gap below the body.
    qreal dividerY = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // Every piece moved sideways by `dx` (the divider stays).
    void slide(int dx);
};

// How a row is shown beyond its content: the hover, focus ring and press of
// its surface, a hovered rating mark, whether it may show the playing mark
// and the animation time of skeletons and loading hearts.
struct SongRowLook {
    qreal hover = 0;
    qreal focus = 0;
    bool pressed = false;
    bool favoriteHovered = false;
    bool showPlayMark = true;
    qint64 nowMs = 0;
};

// Lays out and paints the song row of the kit from its content, exactly as
// the song card's widgets place and draw it, without widgets: one painter
// per view, rebuilt when the theme changes.
class SongRowPainter {
public:
    explicit SongRowPainter(const ui::theme::CustomTheme &theme);

    // Takes the theme's fonts and sizes again.
    void refresh();

    // Every row is as high: the body and the divider's gap.
    [[nodiscard]] int rowHeight() const { return bodyHeight_ + dividerGap_; }
    [[nodiscard]] int bodyHeight() const { return bodyHeight_; }
    [[nodiscard]] int imageEdge() const { return imageEdge_; }

    [[nodiscard]] SongRowGeometry layout(const QRect &row, const SongRowContent &content,
                                         Qt::LayoutDirection direction) const;

    // Paints the row's surface and content. Returns whether anything it
    // painted moves (a skeleton or a loading heart) and wants the next frame.
    bool paint(QPainter &painter, const SongRowGeometry &geometry, const SongRowContent &content,
               const SongRowLook &look, SongRowArtwork &artwork) const;
    void paintDivider(QPainter &painter, const SongRowGeometry &geometry) const;
    // A row whose song is not known yet: the card skeleton. Always moves.
    void paintSkeletonRow(QPainter &painter, const QRect &row, Qt::LayoutDirection direction,
                          qint64 nowMs) const;

    // The release date as a row shows it, remembered per date.
    [[nodiscard]] QString releaseText(const QString &date) const;

private:
    enum class Face : quint8 {
        title,
        small,
        badge
    };
    struct LineKey {
        QString text;
        int width = 0;
        Face face = Face::title;
        bool operator==(const LineKey &other) const = default;
    };
    friend size_t qHash(const LineKey &key, size_t seed) {
        return qHashMulti(seed, key.text, key.width, static_cast<quint8>(key.face));
    }

    // Texts are shaped once and remembered: a row's lines are measured,
    // elided and laid out again only when their text or width changes.
    [[nodiscard]] int textWidth(Face face, const QString &text) const;
    [[nodiscard]] const QTextLayout &line(Face face, const QString &text, int width) const;
    [[nodiscard]] const QFont &font(Face face) const;
    [[nodiscard]] QImage explicitMark(qreal ratio) const;
    void forget() const;
    [[nodiscard]] QSize badgeSize(int count) const;
    void paintSurface(QPainter &painter, const QRect &body, const SongRowLook &look) const;
    bool paintImage(QPainter &painter, const SongRowGeometry &geometry,
                    const SongRowContent &content, const SongRowLook &look,
                    SongRowArtwork &artwork) const;
    void paintTexts(QPainter &painter, const SongRowGeometry &geometry,
                    const SongRowContent &content) const;
    bool paintMarks(QPainter &painter, const SongRowGeometry &geometry,
                    const SongRowContent &content, const SongRowLook &look) const;
    void paintLine(QPainter &painter, const QRect &box, const QString &text, Face face,
                   const QColor &color, Qt::LayoutDirection direction) const;

    const ui::theme::CustomTheme &theme_;
    QFont titleFont_;
    QFont smallFont_;
    QFont badgeFont_;
    std::optional<QFontMetrics> titleMetrics_;
    std::optional<QFontMetrics> smallMetrics_;
    int imageEdge_ = 0;
    int descriptionHeight_ = 0;
    int bodyHeight_ = 0;
    int dividerGap_ = 0;
    // Bounded: each starts over once it holds this many texts.
    static constexpr int kTextMemory = 2048;
    mutable QHash<QString, int> titleWidths_;
    mutable QHash<QString, int> smallWidths_;
    mutable QHash<LineKey, std::shared_ptr<QTextLayout>> lines_;
    mutable QHash<QString, QString> releases_;
    mutable QImage explicitMark_;
};

} // namespace lirva::app::components::song
