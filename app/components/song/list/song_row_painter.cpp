#include "app/components/song/list/song_row_painter.h"

#include "app/apple/song/song_attributes.h"
#include "app/components/cards/resource_lines.h"
#include "app/components/cards/song_lines.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/song/card/song_card_pieces.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/theme/ui_kit_colors.h"
#include "app/core/theme/ui_kit_roles_b.h"
#include "app/core/theme/ui_kit_styles.h"
#include "app/core/theme/ui_kit_styles_c.h"
#include "app/core/ui/shadow_lists.h"
#include "app/core/ui/skeleton_base.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace lirva::app::components::song {

namespace kit = core::theme::kit;
using core::theme::faded;
using core::theme::UiKitRolesB;

namespace {

// A fixed-point share as the box layouts round it (8 fractional bits).
constexpr qint64 kSongRowFixedOne = 256;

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
    if (total <= available) {
        return hints;
    }
    std::vector<int> sizes = hints;
    std::vector<bool> done(hints.size(), false);
    int left = static_cast<int>(hints.size());
    int overdraft = total - std::max(0, available);
    bool finished = left == 0;
    while (!finished) {
        finished = true;
        const qint64 share = static_cast<qint64>(overdraft) * kSongRowFixedOne;
        qint64 given = 0;
        for (std::size_t i = 0; i < hints.size(); ++i) {
            if (done[i]) {
                continue;
            }
            given += share / left;
            const int taken = songRowFixedRound(given);
            sizes[i] = hints[i] - taken;
            given -= static_cast<qint64>(taken) * kSongRowFixedOne;
            if (sizes[i] < 0) {
                sizes[i] = 0;
                done[i] = true;
                overdraft -= hints[i];
                --left;
                finished = left == 0;
                break;
            }
        }
    }
    return sizes;
}

QRect songRowMirror(const QRect &rect, const QRect &frame) {
    if (rect.isNull()) {
        return rect;
    }
    return {2 * frame.left() + frame.width() - rect.left() - rect.width(), rect.top(), rect.width(),
            rect.height()};
}

} // namespace

SongRowContent songRowContent(const apple::Song &song, int duplicateCount, SongFilterMark filter,
                              SongPlayMark play, const SongRowPainter *painter) {
    SongRowContent content;
    const auto &attributes = song.attributes;
    content.title =
        attributes && attributes->name ? *attributes->name : song.isrcKey().value_or(QString());
    if (attributes) {
        content.artist = attributes->artistName.value_or(QString());
        content.album = attributes->albumName.value_or(QString());
        if (painter != nullptr && attributes->releaseDate) {
            content.release = painter->releaseText(*attributes->releaseDate);
        } else {
            content.release = attributes->releaseLocal().value_or(QString());
        }
        content.rating = attributes->rating;
        if (attributes->artwork) {
            content.hasArtwork = true;
            content.artworkColor = attributes->artwork->bgColor;
            if (attributes->artwork->url && !attributes->artwork->url->isEmpty()) {
                content.artworkUrl = attributes->artwork->url;
            }
        }
    }
    content.greyed = cards::SongName::isGreyed(song);
    content.isExplicit = song.isExplicit();
    content.canUseSongId = song.canUseSongId();
    content.filter = filter;
    content.play = play;
    content.duplicateCount = duplicateCount;
    return content;
}

void SongRowGeometry::slide(int dx) {
    for (QRect *rect : {&body, &image, &explicitMark, &title, &badge, &artist, &release, &album,
                        &filter, &favorite}) {
        if (!rect->isNull()) {
            rect->translate(dx, 0);
        }
    }
}

SongRowPainter::SongRowPainter(const core::theme::CustomTheme &theme) : theme_(theme) {
    refresh();
}

void SongRowPainter::refresh() {
    const auto &appTheme = theme_.theme();
    const qreal edge = UiKitRolesB::songCardHeight(appTheme, UiKitRolesB::textScale());
    imageEdge_ = static_cast<int>(edge);
    descriptionHeight_ = qCeil(edge);
    bodyHeight_ = std::max({imageEdge_, descriptionHeight_, kit::songMark.favoriteBox});
    dividerGap_ = UiKitRolesB::kDividerHeight;
    titleFont_ = appTheme.font(theme_.text().bodyMedium);
    titleFont_.setWeight(QFont::Bold);
    smallFont_ = appTheme.font(theme_.text().bodySmall);
    badgeFont_ = appTheme.font(theme_.text().labelSmall);
    badgeFont_.setWeight(QFont::Bold);
    titleMetrics_.emplace(titleFont_);
    smallMetrics_.emplace(smallFont_);
    forget();
    releases_.clear();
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
    if (releases_.size() >= kTextMemory) {
        releases_.clear();
    }
    apple::SongAttributes attributes;
    attributes.releaseDate = date;
    const QString text = attributes.releaseLocal().value_or(QString());
    releases_.insert(date, text);
    return text;
}

QImage SongRowPainter::explicitMark(qreal ratio) const {
    if (explicitMark_.isNull() || explicitMark_.devicePixelRatio() != ratio) {
        // The card's mark with its halo, drawn once per pixel ratio: its
        // soft shadows are too costly to blur again for every row.
        const int edge = UiKitRolesB::kExplicitGlyph;
        explicitMark_ = QImage(QSize(edge, edge) * ratio, QImage::Format_ARGB32_Premultiplied);
        explicitMark_.setDevicePixelRatio(ratio);
        explicitMark_.fill(Qt::transparent);
        std::vector<GlyphShadow> halo;
        for (const core::ui::BoxShadow &shadow : core::ui::Constants::iconShadow(
                 cards::ExplicitContent::haloBase(theme_.theme().isDark(), true))) {
            halo.push_back({shadow.color, shadow.offset, shadow.blur, shadow.spread});
        }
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
    LineKey key{text, width, face};
    const auto found = lines_.constFind(key);
    if (found != lines_.cend()) {
        return **found;
    }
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
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine row = layout->createLine();
    if (row.isValid()) {
        row.setLineWidth(width);
    }
    layout->endLayout();
    return **lines_.insert(std::move(key), std::move(layout));
}

QSize SongRowPainter::badgeSize(int count) const {
    const QFontMetricsF metrics(badgeFont_);
    const QString text = QStringLiteral("\u00D7") + QLocale().toString(count);
    return {qCeil(metrics.horizontalAdvance(text) + 2 * UiKitRolesB::kDuplicatePadH),
            qCeil(metrics.height() + 2 * UiKitRolesB::kDuplicatePadV)};
}

SongRowGeometry SongRowPainter::layout(const QRect &row, const SongRowContent &content,
                                       Qt::LayoutDirection direction) const {
    SongRowGeometry g;
    g.row = row;
    g.direction = direction;
    const int width = row.width();
    const int top = row.top();
    g.body = QRect(row.left(), top, width, bodyHeight_);
    g.dividerY = top + bodyHeight_ + dividerGap_ / 2.0;

    // The trailing marks: the filter's, then the rating's.
    QSize filter(0, 0);
    switch (content.filter) {
    case SongFilterMark::none:
        break;
    case SongFilterMark::skipped:
    case SongFilterMark::unavailable:
        filter = QSize(kit::songMark.mark, kit::songMark.mark);
        break;
    case SongFilterMark::resolving:
        filter = QSize(kit::songMark.mark + kit::songMark.loadingGap, kit::songMark.mark);
        break;
    }
    QSize favorite(0, 0);
    if (content.canUseSongId && content.rating == 100) {
        favorite = QSize(kit::songMark.mark + kit::songMark.loadingGap, kit::songMark.mark);
    } else if (content.canUseSongId && (content.rating == 1 || content.rating == -1)) {
        favorite = QSize(kit::songMark.favoriteBox, kit::songMark.favoriteBox);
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
    const int descWidth = std::max(0, left + width - trailing - UiKitRolesB::kGapSmall - descLeft);
    const int trailingLeft = left + width - trailing;
    if (!filter.isEmpty()) {
        g.filter = QRect(QPoint(trailingLeft, top + (bodyHeight_ - filter.height()) / 2), filter);
    }
    if (!favorite.isEmpty()) {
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
        titleRowHeight = std::max(titleHeight, badge.height());
        nameRoom -= UiKitRolesB::kGapSmall + badge.width();
    }
    const int nameWidth =
        std::clamp(textWidth(Face::title, content.title), 0, std::max(0, nameRoom));
    g.title = QRect(descLeft, top, nameWidth, titleHeight);
    if (!badge.isEmpty()) {
        g.badge = QRect(QPoint(descLeft + nameWidth + UiKitRolesB::kGapSmall, top), badge);
    }
    g.artist = QRect(descLeft, top + titleRowHeight, descWidth, smallHeight);
    const int albumTop = top + titleRowHeight + smallHeight + UiKitRolesB::kGapSmall;
    if (content.release.isEmpty()) {
        const int albumWidth = std::min(textWidth(Face::small, content.album), descWidth);
        g.album = QRect(descLeft, albumTop, albumWidth, smallHeight);
    } else {
        const std::vector<int> widths = songRowShrinkEqually(
            {textWidth(Face::small, content.release), textWidth(Face::small, content.album)},
            descWidth - UiKitRolesB::kGapSmall);
        g.release = QRect(descLeft, albumTop, widths[0], smallHeight);
        g.album =
            QRect(descLeft + widths[0] + UiKitRolesB::kGapSmall, albumTop, widths[1], smallHeight);
    }

    if (direction == Qt::RightToLeft) {
        for (QRect *rect : {&g.image, &g.explicitMark, &g.title, &g.badge, &g.artist, &g.release,
                            &g.album, &g.filter, &g.favorite}) {
            *rect = songRowMirror(*rect, g.body);
        }
    }
    return g;
}

bool SongRowPainter::paint(QPainter &painter, const SongRowGeometry &geometry,
                           const SongRowContent &content, const SongRowLook &look,
                           SongRowArtwork &artwork) const {
    painter.save();
    painter.setLayoutDirection(geometry.direction);
    paintSurface(painter, geometry.body, look);
    bool moving = paintImage(painter, geometry, content, look, artwork);
    paintTexts(painter, geometry, content);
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
    const QColor brand = core::theme::UiKitColors::of(theme_.brightness()).brand;
    const QColor border = faded(faded(brand, kit::surface.focusRingOpacity), look.focus);
    const double w = border.alpha() > 0 ? kit::surface.focusRingWidth : 0;
    const QRectF box = QRectF(body).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double r = std::min(kit::songMark.radius, std::min(box.width(), box.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        path, faded(faded(theme_.colors().onSurface, kit::surface.hoverOpacity), look.hover));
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
    const qreal ratio = target != nullptr ? target->devicePixelRatioF() : 1.0;
    const qreal radius = kit::songMark.radius;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    bool moving = false;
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
        const SongRowArtwork::Lookup found =
            artwork.artwork(*content.artworkUrl, imageEdge_, ratio, radius);
        switch (found.state) {
        case SongRowArtwork::State::ready:
            painter.drawImage(box, found.image);
            break;
        case SongRowArtwork::State::loading:
            core::ui::paintSkeleton(painter, box, theme_.theme(), look.nowMs);
            moving = true;
            break;
        case SongRowArtwork::State::failed:
            placeholder();
            break;
        }
    } else {
        // Without a URL: the splash mark in the artwork's colour.
        std::optional<QColor> tint;
        if (content.hasArtwork) {
            tint = content.artworkColor;
        }
        painter.drawImage(
            box, artwork.picture(SongRowArtwork::Picture::splash, tint, imageEdge_, ratio, radius));
    }
    if (look.showPlayMark && content.play != SongPlayMark::none) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        QColor veil = core::theme::UiKitColors::of(theme_.brightness()).black;
        veil.setAlpha(kit::songMark.playingVeilAlpha);
        painter.fillPath(clip, veil);
        const SongRowArtwork::Picture asset = content.play == SongPlayMark::playing
                                                  ? SongRowArtwork::Picture::splash
                                                  : SongRowArtwork::Picture::loading;
        painter.drawImage(box, artwork.picture(asset, std::nullopt, imageEdge_, ratio, radius));
    }
    if (content.isExplicit) {
        painter.drawImage(QRectF(geometry.explicitMark), explicitMark(ratio));
    }
    const QColor border = songRatingColor(content.rating, theme_);
    if (border.alpha() != 0) {
        const double w = kit::songMark.ratingBorder;
        painter.setPen(QPen(border, w));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2,
                                radius - w / 2);
    }
    return moving;
}

void SongRowPainter::paintLine(QPainter &painter, const QRect &box, const QString &text, Face face,
                               const QColor &color, Qt::LayoutDirection direction) const {
    if (box.width() <= 0 || text.isEmpty()) {
        return;
    }
    const QTextLayout &shown = line(face, text, box.width());
    if (shown.lineCount() == 0) {
        return;
    }
    // Where a text line of the card draws it: at the leading edge of its
    // box, centred in its height by the font's own (unrounded) line height.
    const QTextLine row = shown.lineAt(0);
    const qreal width = row.naturalTextWidth();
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
    if (!geometry.badge.isNull()) {
        QPainterPath box;
        box.addRoundedRect(QRectF(geometry.badge), UiKitRolesB::kDuplicateRadius,
                           UiKitRolesB::kDuplicateRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(box, UiKitRolesB::duplicateBadgeFill(appTheme));
        painter.setFont(badgeFont_);
        painter.setPen(colors.primary);
        // The count reads in the app's direction, as the card's badge does.
        painter.setLayoutDirection(QGuiApplication::layoutDirection());
        painter.drawText(geometry.badge, Qt::AlignCenter,
                         QStringLiteral("\u00D7") + QLocale().toString(content.duplicateCount));
    }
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
    // The loading heart sits at the leading side of its box, the gap after it.
    const auto heart = [&](const QRect &box) {
        const int x = geometry.direction == Qt::RightToLeft ? box.right() + 1 - mark : box.left();
        skeletons::paintLoadingHeart(painter, QRect(x, box.top(), mark, mark), mark,
                                     theme_.theme().hint, look.nowMs);
        moving = true;
    };
    switch (content.filter) {
    case SongFilterMark::none:
        break;
    case SongFilterMark::skipped:
        paintGlyph(painter, QRectF(geometry.filter), Glyph::skipNext, theme_.theme().disabled);
        break;
    case SongFilterMark::unavailable:
        paintGlyph(painter, QRectF(geometry.filter), Glyph::minusCircle, theme_.theme().disabled);
        break;
    case SongFilterMark::resolving:
        heart(geometry.filter);
        break;
    }
    if (geometry.favorite.isNull()) {
        return moving;
    }
    if (content.rating == 100) {
        heart(geometry.favorite);
        return moving;
    }
    const bool liked = content.rating == 1;
    if (look.favoriteHovered) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(theme_.colors().onSurface, kit::surface.hoverOpacity));
        painter.drawEllipse(QRectF(geometry.favorite));
    }
    const int glyph = kit::songMark.favoriteGlyph;
    const QRect glyphBox(geometry.favorite.left() + (geometry.favorite.width() - glyph) / 2,
                         geometry.favorite.top() + (geometry.favorite.height() - glyph) / 2, glyph,
                         glyph);
    paintGlyph(painter, QRectF(glyphBox), liked ? Glyph::favorite : Glyph::thumbDownFill,
               liked ? core::theme::UiKitColors::of(theme_.brightness()).brand
                     : theme_.colors().onSurface);
    return moving;
}

void SongRowPainter::paintDivider(QPainter &painter, const SongRowGeometry &geometry) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(UiKitRolesB::cardDivider(theme_.theme()));
    pen.setWidthF(UiKitRolesB::kDividerLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(geometry.row.left(), geometry.dividerY),
                     QPointF(geometry.row.left() + geometry.row.width(), geometry.dividerY));
    painter.restore();
}

void SongRowPainter::paintSkeletonRow(QPainter &painter, const QRect &row,
                                      Qt::LayoutDirection direction, qint64 nowMs) const {
    // The card skeleton: the artwork square and the text column's bars.
    const auto &appTheme = theme_.theme();
    const qreal scale = UiKitRolesB::textScale();
    const qreal edge = UiKitRolesB::songCardHeight(appTheme, scale);
    const int top = row.top() + (bodyHeight_ - descriptionHeight_) / 2;
    const QRect body(row.left(), row.top(), row.width(), bodyHeight_);
    const auto place = [&](QRectF box) {
        if (direction == Qt::RightToLeft) {
            box.moveLeft(2 * body.left() + body.width() - box.left() - box.width());
        }
        core::ui::paintSkeleton(painter, box, appTheme, nowMs);
    };
    place(QRectF(row.left() + UiKitRolesB::kGap, top, edge, edge));
    const qreal left = row.left() + UiKitRolesB::kGap + qCeil(edge) + UiKitRolesB::kGapSmall;
    const qreal width = std::max<qreal>(0, row.left() + row.width() - left);
    const qreal body14 = appTheme.text.bodyMedium.size * scale;
    const qreal small = appTheme.text.bodySmall.size * scale;
    place(QRectF(left, top, width * 0.68, body14));
    const qreal artistTop = top + qCeil(body14) + UiKitRolesB::kGap;
    place(QRectF(left, artistTop, width * 0.52, small));
    const qreal barsTop = artistTop + qCeil(small) + UiKitRolesB::kGap;
    const qreal parts = std::max<qreal>(0, width - UiKitRolesB::kGap) / 10;
    place(QRectF(left, barsTop, 3 * parts * 0.82, small));
    place(QRectF(left + 3 * parts + UiKitRolesB::kGap, barsTop, 7 * parts * 0.9, small));
}

} // namespace lirva::app::components::song
