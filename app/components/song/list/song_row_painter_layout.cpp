// Where the pieces of a painted song row go, as the card lays them out, and
// the texts the painter measures once and remembers.
#include "app/components/song/list/song_row_painter.h"

#include "app/apple/song/song_attributes.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/song_lines.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/song/card/song_card_pieces.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/ui/shadow_lists.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::song {

namespace kit = ui::theme::kit;
using ui::theme::UiKitRolesB;

namespace {

// A fixed-point share as the box layouts round it (8 fractional bits).
constexpr qint64 kSongRowFixedOne = 256;

// Rounds to the nearest whole pixel, halves up: 383 gives 1 and 384, which is one and a half,
// gives 2. The running remainder passed in can be as low as -128, and such a small negative value
// comes out as 0.
int songRowFixedRound(qint64 value) {
    return static_cast<int>(value % kSongRowFixedOne < kSongRowFixedOne / 2
                                ? value / kSongRowFixedOne
                                : 1 + value / kSongRowFixedOne);
}

// The widths a row layout gives items of these natural widths, each able to
// shrink to nothing, when `available` is short of their sum: the deficit is
// taken from them in equal shares, as the card's box layouts do.
std::vector<int> songRowShrinkEqually(std::vector<int> hints, int available) {
    int total = 0;
    for (const int hint : hints) {
        total += hint;
    }
    // Items that fit keep their natural widths; spare room is not handed out.
    if (total <= available) {
        return hints;
    }
    std::vector<int> sizes = hints;
    std::vector<bool> done(hints.size(), false);
    int left = static_cast<int>(hints.size());
    // A negative width counts as 0, so the deficit is never more than the sum of the widths and
    // every item can end at 0.
    int overdraft = total - std::max(0, available);
    // With no items there is nothing to divide by, so the loop must not start.
    bool finished = left == 0;
    // A pass runs again only after an item has hit 0, and each such pass retires one item, so the
    // loop ends. For widths 30 and 200 in 150 the deficit is 80: 40 each would take the first to
    // -10, so it becomes 0 and pays just its 30. The second pass takes the remaining 50 from the
    // other, giving 0 and 150.
    while (!finished) {
        finished = true;
        const qint64 share = static_cast<qint64>(overdraft) * kSongRowFixedOne;
        qint64 given = 0;
        for (std::size_t i = 0; i < hints.size(); ++i) {
            if (done[i]) {
                continue;
            }
            // `given` carries the rounding error on to the next item, so the parts add up to the
            // deficit: 50 and 60 in 105 are 5 over, 2.5 each, which is taken as 3 and then 2,
            // leaving 47 and 58.
            given += share / left;
            const int taken = songRowFixedRound(given);
            // Reckoned from the natural width, not from the last pass, so whatever a broken-off
            // pass had written is replaced.
            sizes[i] = hints[i] - taken;
            given -= static_cast<qint64>(taken) * kSongRowFixedOne;
            if (sizes[i] < 0) {
                sizes[i] = 0;
                done[i] = true;
                // The item could give no more than its whole width; the rest of the deficit falls
                // to those still open.
                overdraft -= hints[i];
                --left;
                finished = left == 0;
                break;
            }
        }
    }
    return sizes;
}

// Flips a rectangle sideways within the frame, keeping its size: in a frame from 0 to 300, one 50
// wide at 10 goes to 240. Left plus width is used rather than `right()`, which would be one pixel
// short.
QRect songRowMirror(const QRect &rect, const QRect &frame) {
    if (rect.isNull()) {
        return rect;
    }
    return {2 * frame.left() + frame.width() - rect.left() - rect.width(), rect.top(), rect.width(),
            rect.height()};
}

} // namespace

// Gathers in plain values what `layout` and `paint` need, so neither goes back to the song. A song
// without attributes still gets its flags, marks and count, with its ISRC key as the title and no
// rating.
SongRowContent songRowContent(const apple::Song &song, int duplicateCount, SongFilterMark filter,
                              SongPlayMark play, const SongRowPainter *painter) {
    SongRowContent content;
    const auto &attributes = song.attributes;
    content.title =
        attributes && attributes->name ? *attributes->name : song.isrcKey().value_or(QString());
    if (attributes) {
        content.artist = attributes->artistName.value_or(QString());
        content.album = attributes->albumName.value_or(QString());
        // The painter's memory is keyed by the raw date, so songs of the same date share one
        // formatted text. Without a painter, or without a date, the song's own attributes are
        // asked.
        if (painter != nullptr && attributes->releaseDate) {
            content.release = painter->releaseText(*attributes->releaseDate);
        } else {
            content.release = attributes->releaseLocal().value_or(QString());
        }
        content.rating = attributes->rating;
        if (attributes->artwork) {
            content.hasArtwork = true;
            content.artworkColor = attributes->artwork->bgColor;
            // An empty URL counts as none: the row then paints the splash mark in the artwork's
            // colour instead of asking for an image.
            if (attributes->artwork->url && !attributes->artwork->url->isEmpty()) {
                content.artworkUrl = attributes->artwork->url;
            }
        }
    }
    content.greyed = !song.isPlayable();
    content.isExplicit = song.isExplicit();
    content.canUseSongId = song.canUseSongId();
    content.filter = filter;
    content.play = play;
    content.duplicateCount = duplicateCount;
    return content;
}

// Moves add up, so a geometry slid by 10 and then by 20 is 30 away from its layout. `row` is left
// out along with the divider, and null pieces stay null.
void SongRowGeometry::slide(int dx) {
    for (QRect *rect : {&body, &image, &explicitMark, &title, &badge, &artist, &artistLink,
                        &release, &album, &filter, &favorite}) {
        if (!rect->isNull()) {
            rect->translate(dx, 0);
        }
    }
}

// Keeps a reference, so the theme has to outlive the painter. `refresh` must run here, as `layout`
// and `textWidth` use the metrics without checking that they are set.
SongRowPainter::SongRowPainter(const ui::theme::CustomTheme &theme) : theme_(theme) {
    refresh();
}

void SongRowPainter::refresh() {
    const auto &appTheme = theme_.theme();
    const qreal edge = UiKitRolesB::songCardHeight(appTheme, UiKitRolesB::textScale());
    // The artwork's edge is cut down to whole pixels and the text block's height rounded up: 60.5
    // gives 60 and 61. The body takes the larger one, or the mark's slot if that is higher still.
    imageEdge_ = static_cast<int>(edge);
    descriptionHeight_ = qCeil(edge);
    bodyHeight_ = std::max({imageEdge_, descriptionHeight_, kit::songMark.slotHeight});
    dividerGap_ = UiKitRolesB::kDividerHeight;
    titleFont_ = appTheme.font(theme_.text().bodyMedium);
    titleFont_.setWeight(QFont::Bold);
    smallFont_ = appTheme.font(theme_.text().bodySmall);
    badgeFont_ = appTheme.font(theme_.text().labelSmall);
    badgeFont_.setWeight(QFont::Bold);
    // Made after the weights are set, since bold text is wider than the same text in the regular
    // weight.
    titleMetrics_.emplace(titleFont_);
    smallMetrics_.emplace(smallFont_);
    // The remembered widths and layouts belong to the old fonts, and their keys do not tell one
    // font from another of the same face.
    forget();
    releases_.clear();
    // The mark is kept by pixel ratio alone, so a change of theme would go unnoticed if it were
    // not dropped here.
    explicitMark_ = {};
}

void SongRowPainter::forget() const {
    titleWidths_.clear();
    smallWidths_.clear();
    lines_.clear();
}

QString SongRowPainter::releaseText(const QString &date) const {
    const auto found = releases_.constFind(date);
    if (found != releases_.cend()) {
        return *found;
    }
    // The whole memory is emptied rather than its oldest entry sought. This comes after the
    // look-up, so a date already known never causes it.
    if (releases_.size() >= kTextMemory) {
        releases_.clear();
    }
    apple::SongAttributes attributes;
    attributes.releaseDate = date;
    // A date that yields no text is remembered too, as an empty one, and is not tried again for
    // the next row.
    const QString text = attributes.releaseLocal().value_or(QString());
    releases_.insert(date, text);
    return text;
}

QImage SongRowPainter::explicitMark(qreal ratio) const {
    // One image is kept. If rows are painted at two ratios in turn, it is drawn anew at every
    // change.
    if (explicitMark_.isNull() || explicitMark_.devicePixelRatio() != ratio) {
        // The card's mark with its halo, drawn once per pixel ratio: its
        // soft shadows are too costly to blur again for every row.
        const int edge = UiKitRolesB::kExplicitGlyph;
        // The image is sized in device pixels but counts as `edge` logical units once its ratio is
        // set: an edge of 16 at a ratio of 1.5 takes 24 pixels.
        explicitMark_ = QImage(QSize(edge, edge) * ratio, QImage::Format_ARGB32_Premultiplied);
        explicitMark_.setDevicePixelRatio(ratio);
        // A new `QImage` holds undefined pixels, which would show around the glyph.
        explicitMark_.fill(Qt::transparent);
        std::vector<GlyphShadow> halo;
        for (const ui::BoxShadow &shadow : ui::Constants::iconShadow(
                 cards::ExplicitContent::haloBase(theme_.theme().isDark(), true))) {
            halo.push_back({shadow.color, shadow.offset, shadow.blur, shadow.spread});
        }
        // This painter ends with the block, before the image is copied out by the return.
        QPainter painter(&explicitMark_);
        paintGlyph(painter, QRectF(0, 0, edge, edge), Glyph::explicitMark,
                   UiKitRolesB::explicitGlyph(theme_.theme()), halo);
    }
    return explicitMark_;
}

const QFont &SongRowPainter::font(Face face) const {
    switch (face) {
    case Face::title:
        return titleFont_;
    case Face::small:
        return smallFont_;
    case Face::badge:
        break;
    }
    return badgeFont_;
}

int SongRowPainter::textWidth(Face face, const QString &text) const {
    // The key is the text alone, so each face needs its own map: a name is wider in the bold title
    // font. Any face but the title is measured as small text, which is why the badge has
    // `badgeSize`.
    QHash<QString, int> &widths = face == Face::title ? titleWidths_ : smallWidths_;
    const auto found = widths.constFind(text);
    if (found != widths.cend()) {
        return *found;
    }
    if (widths.size() >= kTextMemory) {
        widths.clear();
    }
    const QFontMetrics &metrics = face == Face::title ? *titleMetrics_ : *smallMetrics_;
    // A pixel of slack, as the card's text lines keep.
    const int width = metrics.horizontalAdvance(text) + 1;
    widths.insert(text, width);
    return width;
}

const QTextLayout &SongRowPainter::line(Face face, const QString &text, int width) const {
    // The width is part of the key, so after a resize the same text is laid out again for its new
    // width.
    LineKey key{text, width, face};
    const auto found = lines_.constFind(key);
    if (found != lines_.cend()) {
        return **found;
    }
    // This destroys layouts handed out earlier, so a caller must not hold on to a returned
    // reference across another call.
    if (lines_.size() >= kTextMemory) {
        lines_.clear();
    }
    // As the card's text lines: cut at the end and laid out in the text's
    // own direction, once; painting only draws the shaped glyphs.
    const QFontMetrics metrics(font(face));
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    auto layout = std::make_shared<QTextLayout>(shown, font(face));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after `endLayout`; otherwise they could be discarded and shaped
    // again at drawing.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine row = layout->createLine();
    if (row.isValid()) {
        row.setLineWidth(width);
    }
    layout->endLayout();
    // The map holds shared pointers, so the layout stays where it is when the table grows, and the
    // reference lasts until `lines_` is emptied.
    return **lines_.insert(std::move(key), std::move(layout));
}

QSize SongRowPainter::badgeSize(int count) const {
    const QFontMetricsF metrics(badgeFont_);
    // The same text that `paintTexts` draws, in the same font; a change to one must be made to the
    // other, or the badge no longer fits its count.
    const QString text = QStringLiteral("\u00D7") + QLocale().toString(count);
    // Rounded up after the padding is added: a text 11.2 wide with 4 on each side gives 20, never
    // less than it needs.
    return {qCeil(metrics.horizontalAdvance(text) + 2 * UiKitRolesB::kDuplicatePadH),
            qCeil(metrics.height() + 2 * UiKitRolesB::kDuplicatePadV)};
}

// Works inwards from the edges: the trailing slots are sized first, the text column gets what they
// and the artwork leave, and within it the badge takes its room before the title.
SongRowGeometry SongRowPainter::layout(const QRect &row, const SongRowContent &content,
                                       Qt::LayoutDirection direction) const {
    SongRowGeometry g;
    g.row = row;
    g.direction = direction;
    const int width = row.width();
    const int top = row.top();
    g.body = QRect(row.left(), top, width, bodyHeight_);
    // The division is by 2.0 to keep the half: a gap of 5 below a body of 60 puts the line at
    // 62.5.
    g.dividerY = top + bodyHeight_ + dividerGap_ / 2.0;

    // The trailing marks: the filter's, then the rating's.
    QSize filter(0, 0);
    switch (content.filter) {
    case SongFilterMark::none:
        break;
    case SongFilterMark::skipped:
    case SongFilterMark::unavailable:
    case SongFilterMark::resolving:
        filter = QSize(kit::songMark.slotWidth, kit::songMark.slotHeight);
        break;
    }
    QSize favorite(0, 0);
    // Every trailing mark sits centred in the kit's one slot.
    if (content.canUseSongId &&
        (content.rating == 100 || content.rating == 1 || content.rating == -1)) {
        favorite = QSize(kit::songMark.slotWidth, kit::songMark.slotHeight);
    }

    // Logical positions from the leading edge; mirrored at the end.
    const int left = row.left();
    g.image = QRect(left + UiKitRolesB::kGap, top + (bodyHeight_ - imageEdge_) / 2, imageEdge_,
                    imageEdge_);
    if (content.isExplicit) {
        const int inset = kit::songMark.explicitInset;
        g.explicitMark = QRect(g.image.left() + inset, g.image.top() + inset,
                               UiKitRolesB::kExplicitGlyph, UiKitRolesB::kExplicitGlyph);
    }
    const int trailing = filter.width() + favorite.width();
    const int descLeft = left + UiKitRolesB::kGap + imageEdge_ + UiKitRolesB::kGapSmall;
    // The column can be squeezed to nothing but not below it: 300 wide, with 80 of marks, a start
    // at 76 and a small gap of 6, leaves 138, while a row too narrow for its marks leaves 0.
    const int descWidth = std::max(0, left + width - trailing - UiKitRolesB::kGapSmall - descLeft);
    const int trailingLeft = left + width - trailing;
    if (!filter.isEmpty()) {
        g.filter = QRect(QPoint(trailingLeft, top + (bodyHeight_ - filter.height()) / 2), filter);
    }
    if (!favorite.isEmpty()) {
        // The rating follows the filter's slot; with no filter mark that width is 0, and the two
        // share the same start, so the rating stays at the row's trailing edge.
        g.favorite = QRect(
            QPoint(trailingLeft + filter.width(), top + (bodyHeight_ - favorite.height()) / 2),
            favorite);
    }

    // The text column: title (and badge), artist, a gap, date and album.
    const int titleHeight = titleMetrics_->height();
    const int smallHeight = smallMetrics_->height();
    int titleRowHeight = titleHeight;
    int nameRoom = descWidth;
    QSize badge(0, 0);
    if (content.duplicateCount > 1) {
        badge = badgeSize(content.duplicateCount);
        // A badge higher than the title pushes the artist and the lines below it down, so they do
        // not run into it.
        titleRowHeight = std::max(titleHeight, badge.height());
        nameRoom -= UiKitRolesB::kGapSmall + badge.width();
    }
    // `nameRoom` is negative when the badge alone exceeds the column. The inner `max` keeps the
    // upper bound from falling below the lower one, which `std::clamp` does not allow.
    const int nameWidth =
        std::clamp(textWidth(Face::title, content.title), 0, std::max(0, nameRoom));
    g.title = QRect(descLeft, top, nameWidth, titleHeight);
    if (!badge.isEmpty()) {
        // Placed after the name's own width, so the badge follows a short title directly and stays
        // within reach of the column's end for a long one.
        g.badge = QRect(QPoint(descLeft + nameWidth + UiKitRolesB::kGapSmall, top), badge);
    }
    // The line's box spans the column, while the link ends with the name. An empty name still
    // measures 1 wide, so it is the height of 0 that leaves nothing to hit.
    g.artist = QRect(descLeft, top + titleRowHeight, descWidth, smallHeight);
    // Only the name is the artist's link: the rest of its line is the row's.
    g.artistLink =
        QRect(g.artist.topLeft(), QSize(std::min(textWidth(Face::small, content.artist), descWidth),
                                        content.artist.isEmpty() ? 0 : smallHeight));
    const int albumTop = top + titleRowHeight + smallHeight + UiKitRolesB::kGapSmall;
    // Without a date the album starts at the column's edge, with no gap before it.
    if (content.release.isEmpty()) {
        const int albumWidth = std::min(textWidth(Face::small, content.album), descWidth);
        g.album = QRect(descLeft, albumTop, albumWidth, smallHeight);
    } else {
        // In a column narrower than the gap the width passed is negative, and both come back as 0.
        const std::vector<int> widths = songRowShrinkEqually(
            {textWidth(Face::small, content.release), textWidth(Face::small, content.album)},
            descWidth - UiKitRolesB::kGapSmall);
        g.release = QRect(descLeft, albumTop, widths[0], smallHeight);
        g.album =
            QRect(descLeft + widths[0] + UiKitRolesB::kGapSmall, albumTop, widths[1], smallHeight);
    }

    if (direction == Qt::RightToLeft) {
        // The body is missing here because it is the frame and would land on itself. Null pieces
        // come back null, so later checks for them still hold.
        for (QRect *rect : {&g.image, &g.explicitMark, &g.title, &g.badge, &g.artist, &g.artistLink,
                            &g.release, &g.album, &g.filter, &g.favorite}) {
            *rect = songRowMirror(*rect, g.body);
        }
    }
    return g;
}

} // namespace lirva::app::components::song
