/*
 * Draws one row of a song list straight onto a painter, from places and content worked out
 * beforehand. `paint` layers the row from back to front: surface, artwork, texts, marks. The
 * artwork and mark steps report whether they drew something animated, and the caller gets the
 * combined answer. Text lines and the explicit mark come from the painter's own memory, filled on
 * first use, so `refresh` has to run after a change of theme before the next row is drawn. The
 * divider and the skeleton row have calls of their own and do not go through `paint`.
 */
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
using ui::theme::faded;
using ui::theme::UiKitRolesB;

bool SongRowPainter::paint(QPainter &painter, const SongRowGeometry &geometry,
                           const SongRowContent &content, const SongRowLook &look,
                           SongRowArtwork &artwork) const {
    // The steps below leave their pens, brushes, font, render hints and layout direction set; this
    // save and the restore at the end keep them from leaking into the next row.
    painter.save();
    painter.setLayoutDirection(geometry.direction);
    paintSurface(painter, geometry.body, look);
    bool moving = paintImage(painter, geometry, content, look, artwork);
    paintTexts(painter, geometry, content);
    // The call stands before `|| moving`: the other way round, a row whose artwork is still
    // loading would skip its marks altogether.
    moving = paintMarks(painter, geometry, content, look) || moving;
    painter.restore();
    return moving;
}

void SongRowPainter::paintSurface(QPainter &painter, const QRect &body,
                                  const SongRowLook &look) const {
    if (look.hover <= 0 && look.focus <= 0 && !look.pressed) {
        return;
    }
    // As the kit's tappable surface paints itself.
    const QColor brand = ui::theme::UiKitColors::of(theme_.brightness()).brand;
    // A ring that comes out fully transparent gets no width, so the fill then covers the whole
    // body.
    const QColor border = faded(theme_.theme().focusRing, look.focus);
    const double w = border.alpha() > 0 ? kit::surface.focusRingWidth : 0;
    // A stroke lies half on either side of its path, so the path goes in by half the ring's width:
    // a ring 2 wide on a path moved in by 1 ends exactly at the body's edge instead of being cut
    // there.
    const QRectF box = QRectF(body).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // The radius is at most half the shorter side, so a low body gets round ends rather than a
    // distorted corner.
    const double r = std::min(kit::songMark.radius, std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        path, faded(faded(theme_.colors().onSurface, kit::surface.hoverOpacity), look.hover));
    // The splash goes over the hover fill, so a pressed row under the pointer shows both.
    if (look.pressed) {
        painter.fillPath(path, faded(brand, kit::surface.splashOpacity));
    }
    if (w > 0) {
        painter.setPen(QPen(border, w));
        painter.drawPath(path);
    }
}

bool SongRowPainter::paintImage(QPainter &painter, const SongRowGeometry &geometry,
                                const SongRowContent &content, const SongRowLook &look,
                                SongRowArtwork &artwork) const {
    const QRectF box(geometry.image);
    // The pixels of what is painted on: a widget's painter may be redirected
    // to an image of another ratio.
    const QPaintDevice *target =
        painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : painter.device();
    // The ratio goes into every picture request below, so that images come in the target's pixels
    // while `box` stays in logical units.
    const qreal ratio = target != nullptr ? target->devicePixelRatioF() : 1.0;
    const qreal radius = kit::songMark.radius;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    bool moving = false;
    // For artwork that could not be had: a still, rounded fill in the artwork's own colour, or the
    // theme's placeholder colour if it has none.
    const auto placeholder = [&] {
        if (content.hasArtwork) {
            QPainterPath clip;
            clip.addRoundedRect(box, radius, radius);
            painter.fillPath(
                clip, content.artworkColor.value_or(UiKitRolesB::placeholderFill(theme_.theme())));
            return;
        }
        painter.drawImage(box, artwork.picture(SongRowArtwork::Picture::loading, std::nullopt,
                                               imageEdge_, ratio, radius));
    };
    if (content.artworkUrl) {
        // No clip is set when the image is drawn, so its rounded corners have to be in the image
        // already; hence the radius goes along with the size and ratio.
        const SongRowArtwork::Lookup found =
            artwork.artwork(*content.artworkUrl, imageEdge_, ratio, radius);
        switch (found.state) {
        case SongRowArtwork::State::ready:
            painter.drawImage(box, found.image);
            break;
        case SongRowArtwork::State::loading:
            ui::paintSkeleton(painter, box, theme_.theme(), look.nowMs);
            // Asks for another frame, which is also how the row gets to look the artwork up again.
            // A failed one leaves `moving` alone, so it does not keep the list repainting.
            moving = true;
            break;
        case SongRowArtwork::State::failed:
            placeholder();
            break;
        }
    } else {
        // Without a URL: the splash mark in the artwork's colour.
        std::optional<QColor> tint;
        // The tint stays empty both for a song without artwork and for artwork without a colour.
        if (content.hasArtwork) {
            tint = content.artworkColor;
        }
        painter.drawImage(
            box, artwork.picture(SongRowArtwork::Picture::splash, tint, imageEdge_, ratio, radius));
    }
    // The veil and the play picture go over whatever the artwork step drew, be it an image, a
    // skeleton or a placeholder. Neither sets `moving`, as both are still pictures.
    if (look.showPlayMark && content.play != SongPlayMark::none) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        QColor veil = ui::theme::UiKitColors::of(theme_.brightness()).black;
        veil.setAlpha(kit::songMark.playingVeilAlpha);
        painter.fillPath(clip, veil);
        const SongRowArtwork::Picture asset = content.play == SongPlayMark::playing
                                                  ? SongRowArtwork::Picture::splash
                                                  : SongRowArtwork::Picture::loading;
        painter.drawImage(box, artwork.picture(asset, std::nullopt, imageEdge_, ratio, radius));
    }
    // Drawn after the veil, so the explicit mark is not dimmed on the playing row.
    if (content.isExplicit) {
        painter.drawImage(QRectF(geometry.explicitMark), explicitMark(ratio));
    }
    const QColor border = songRatingColor(content.rating, theme_);
    // A transparent colour means that the rating has no border.
    if (border.alpha() != 0) {
        const double w = kit::songMark.ratingBorder;
        painter.setPen(QPen(border, w));
        // `drawRoundedRect` fills with the current brush as well, which would cover the artwork.
        painter.setBrush(Qt::NoBrush);
        // The path is inset by half the pen and its radius is reduced by as much, so the border's
        // outer edge follows the artwork's corner: with a radius of 8 and a pen of 2, the path has
        // radius 7 and the stroke reaches out to 8.
        painter.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2,
                                radius - w / 2);
    }
    return moving;
}

void SongRowPainter::paintLine(QPainter &painter, const QRect &box, const QString &text, Face face,
                               const QColor &color, Qt::LayoutDirection direction) const {
    // Pieces the row does not show have null boxes, and a squeezed date or album can be 0 wide;
    // both end here, before a layout is made and remembered for them.
    if (box.width() <= 0 || text.isEmpty()) {
        return;
    }
    // The reference points into `lines_`, which a later `line` call may empty, so the layout is
    // drawn before another is asked for.
    const QTextLayout &shown = line(face, text, box.width());
    if (shown.lineCount() == 0) {
        return;
    }
    // Where a text line of the card draws it: at the leading edge of its
    // box, centred in its height by the font's own (unrounded) line height.
    const QTextLine row = shown.lineAt(0);
    const qreal width = row.naturalTextWidth();
    // The side depends on the row's direction and not on the text's: in a right-to-left row a
    // Latin name 60 wide in a box of 100 starts at 40 and ends at the right edge.
    const qreal x = direction == Qt::RightToLeft ? box.width() - width : 0;
    const qreal y = (box.height() - row.ascent() - row.descent()) / 2;
    painter.setPen(color);
    shown.draw(&painter, QPointF(box.left() + x, box.top() + y));
}

void SongRowPainter::paintTexts(QPainter &painter, const SongRowGeometry &geometry,
                                const SongRowContent &content) const {
    const auto &colors = theme_.colors();
    const auto &appTheme = theme_.theme();
    paintLine(painter, geometry.title, content.title, Face::title,
              content.greyed ? appTheme.disabled : colors.onSurface, geometry.direction);
    // Layout sets this box just for songs counted more than once.
    if (!geometry.badge.isNull()) {
        QPainterPath box;
        box.addRoundedRect(QRectF(geometry.badge), UiKitRolesB::kDuplicateRadius,
                           UiKitRolesB::kDuplicateRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(box, UiKitRolesB::duplicateBadgeFill(appTheme));
        painter.setFont(badgeFont_);
        painter.setPen(appTheme.primaryText);
        // The count reads in the app's direction, as the card's badge does.
        painter.setLayoutDirection(QGuiApplication::layoutDirection());
        painter.drawText(geometry.badge, Qt::AlignCenter,
                         QStringLiteral("\u00D7") + QLocale().toString(content.duplicateCount));
    }
    // The painter may still have the app's direction from the badge. That does not matter to these
    // lines, which are placed by the direction passed to them.
    paintLine(painter, geometry.artist, content.artist, Face::small, colors.onSurfaceVariant,
              geometry.direction);
    paintLine(painter, geometry.release, content.release, Face::small, appTheme.hint,
              geometry.direction);
    paintLine(painter, geometry.album, content.album, Face::small, colors.onSurface,
              geometry.direction);
}

bool SongRowPainter::paintMarks(QPainter &painter, const SongRowGeometry &geometry,
                                const SongRowContent &content, const SongRowLook &look) const {
    bool moving = false;
    const int mark = kit::songMark.mark;
    // Every trailing mark is drawn at the mark's size, centred in its slot.
    const auto centred = [mark](const QRect &box) {
        return QRect(box.left() + (box.width() - mark) / 2, box.top() + (box.height() - mark) / 2,
                     mark, mark);
    };
    // Besides drawing the heart it sets `moving`, so both places that use it keep the animation
    // running.
    const auto heart = [&](const QRect &box) {
        skeletons::paintLoadingHeart(painter, centred(box), mark, theme_.theme().hint, look.nowMs);
        moving = true;
    };
    switch (content.filter) {
    case SongFilterMark::none:
        break;
    case SongFilterMark::skipped:
        // The filter's skip mark points along the reading direction.
        paintGlyphInDirection(painter, QRectF(centred(geometry.filter)), Glyph::skipNext,
                              theme_.theme().disabled, geometry.direction);
        break;
    case SongFilterMark::unavailable:
        paintGlyph(painter, QRectF(centred(geometry.filter)), Glyph::minusCircle,
                   theme_.theme().disabled);
        break;
    case SongFilterMark::resolving:
        heart(geometry.filter);
        break;
    }
    // Layout leaves this slot null unless the song id is usable and the rating is 100, 1 or -1, so
    // the code below has just these three to tell apart.
    if (geometry.favorite.isNull()) {
        return moving;
    }
    // A rating of 100 is shown as a loading heart. It returns before the hover disc, so this state
    // does not react to the pointer.
    if (content.rating == 100) {
        heart(geometry.favorite);
        return moving;
    }
    // With 100 handled, what is not 1 is -1 and gets the thumb down.
    const bool liked = content.rating == 1;
    if (look.favoriteHovered) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(theme_.colors().onSurface, kit::surface.hoverOpacity));
        // The disc fills the whole slot, not just the glyph's square, and lies beneath the glyph.
        painter.drawEllipse(QRectF(geometry.favorite));
    }
    const int glyph = kit::songMark.mark;
    const QRect glyphBox(geometry.favorite.left() + (geometry.favorite.width() - glyph) / 2,
                         geometry.favorite.top() + (geometry.favorite.height() - glyph) / 2, glyph,
                         glyph);
    paintGlyph(painter, QRectF(glyphBox), liked ? Glyph::favorite : Glyph::thumbDownFill,
               liked ? ui::theme::UiKitColors::of(theme_.brightness()).brand
                     : theme_.colors().onSurface);
    return moving;
}

void SongRowPainter::paintDivider(QPainter &painter, const SongRowGeometry &geometry) const {
    // Saves for itself, as it is called apart from `paint`.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(UiKitRolesB::cardDivider(theme_.theme()));
    pen.setWidthF(UiKitRolesB::kDividerLine);
    painter.setPen(pen);
    // Uses `row`, which a swipe does not move, so the line stays put while the body slides. The
    // end is left plus width because `QRect::right()` is one less: 299 for a row of 300 from 0.
    painter.drawLine(QPointF(geometry.row.left(), geometry.dividerY),
                     QPointF(geometry.row.left() + geometry.row.width(), geometry.dividerY));
    painter.restore();
}

void SongRowPainter::paintSkeletonRow(QPainter &painter, const QRect &row,
                                      Qt::LayoutDirection direction, qint64 nowMs) const {
    // The card skeleton: the artwork square and the text column's bars.
    const auto &appTheme = theme_.theme();
    // These sizes are read from the theme at each call, whereas the two heights used below date
    // from the last `refresh`; the two agree only if it ran after the theme changed.
    const qreal scale = UiKitRolesB::textScale();
    const qreal edge = UiKitRolesB::songCardHeight(appTheme, scale);
    const int top = row.top() + (bodyHeight_ - descriptionHeight_) / 2;
    const QRect body(row.left(), row.top(), row.width(), bodyHeight_);
    const auto place = [&](QRectF box) {
        if (direction == Qt::RightToLeft) {
            // Boxes are given for left to right and flipped within the body: in a body from 0 to
            // 300, a box 50 wide at 10 moves to 240, again 10 from its edge.
            box.moveLeft(2 * body.left() + body.width() - box.left() - box.width());
        }
        ui::paintSkeleton(painter, box, appTheme, nowMs);
    };
    place(QRectF(row.left() + UiKitRolesB::kGap, top, edge, edge));
    const qreal left = row.left() + UiKitRolesB::kGap + qCeil(edge) + UiKitRolesB::kGapSmall;
    // Clamped, as a very narrow row can end before the text column starts.
    const qreal width = std::max<qreal>(0, row.left() + row.width() - left);
    const qreal body14 = appTheme.text.bodyMedium.size * scale;
    const qreal small = appTheme.text.bodySmall.size * scale;
    place(QRectF(left, top, width * 0.68, body14));
    const qreal artistTop = top + qCeil(body14) + UiKitRolesB::kGap;
    place(QRectF(left, artistTop, width * 0.52, small));
    const qreal barsTop = artistTop + qCeil(small) + UiKitRolesB::kGap;
    // The last line is shared 3 to 7 between date and album, once the gap is taken off, and each
    // bar fills part of its share. If 200 remain, a part is 20 and the bars are 49.2 and 126 wide.
    const qreal parts = std::max<qreal>(0, width - UiKitRolesB::kGap) / 10;
    place(QRectF(left, barsTop, 3 * parts * 0.82, small));
    place(QRectF(left + 3 * parts + UiKitRolesB::kGap, barsTop, 7 * parts * 0.9, small));
}

} // namespace lirva::app::components::song
