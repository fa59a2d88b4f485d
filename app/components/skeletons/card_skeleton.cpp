/*
 * Builds the placeholder of a song row out of skeleton bars sized from the theme's text sizes and
 * the kit's text scale. makeCardSkeleton sets a square image beside the column from
 * makeSongDescriptionSkeleton and wraps both with a divider. The mode changes only the text
 * column, and the caller's clock goes to the image and every bar. In each function only the
 * outermost widget gets the caller's parent; the inner ones are handed to wrappers.
 */
#include "app/components/skeletons/card_skeleton.h"

#include "app/components/cards/card_wrapper.h"
#include "app/ui/layout_items.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::skeletons {

using ui::SkeletonBase;
using ui::theme::UiKitRolesB;

namespace {

// A size of 0 or less gives 1, unscaled, so a bar is still asked for with a positive size.
qreal cardSkeletonFontSize(qreal size) {
    return size > 0 ? size * UiKitRolesB::textScale() : 1;
}

} // namespace

QWidget *makeSongDescriptionSkeleton(const ui::theme::CustomTheme &theme, WidgetMode mode,
                                     QWidget *parent, ui::AnimationClock *clock) {
    const qreal body = cardSkeletonFontSize(theme.text().bodyMedium.size);
    const qreal small = cardSkeletonFontSize(theme.text().bodySmall.size);
    std::vector<QWidget *> lines;
    auto *name = SkeletonBase::line(theme, body, 0.68, nullptr, clock);
    name->setObjectName(QStringLiteral("name_song_skeleton"));
    lines.push_back(name);
    // Makes a new spacer per call, since one widget cannot stand in two places of the column.
    const auto gap = [] {
        auto *spacer = new QWidget;
        spacer->setFixedHeight(UiKitRolesB::kGap);
        return spacer;
    };
    // Tertiary skips this block, so its column has three entries (name, gap, row) against five in
    // the other modes.
    if (mode == WidgetMode::primary || mode == WidgetMode::secondary) {
        lines.push_back(gap());
        auto *artist = SkeletonBase::line(theme, small, 0.52, nullptr, clock);
        artist->setObjectName(QStringLiteral("name_artist_skeleton"));
        lines.push_back(artist);
    }
    lines.push_back(gap());
    auto *row = new QWidget;
    auto *rowLayout = ui::marginlessRow(row);
    auto *release = SkeletonBase::line(theme, small, 0.82, row, clock);
    release->setObjectName(QStringLiteral("release_date_skeleton"));
    // The stretches 3 and 7 share the row: of 100 pixels left after spacing, release gets 30 and
    // album 70, as far as the bars' size limits allow. In secondary mode release has the row to
    // itself.
    rowLayout->addWidget(release, 3);
    if (mode != WidgetMode::secondary) {
        rowLayout->addSpacing(UiKitRolesB::kGap);
        auto *album = SkeletonBase::line(theme, small, 0.9, row, clock);
        album->setObjectName(QStringLiteral("name_album_skeleton"));
        rowLayout->addWidget(album, 7);
    }
    lines.push_back(row);
    auto *column = new cards::CardDescriptionWrapper(
        std::move(lines), UiKitRolesB::songCardHeight(theme.theme(), UiKitRolesB::textScale()),
        parent);
    column->setObjectName(QStringLiteral("song_description_skeleton"));
    return column;
}

QWidget *makeCardSkeleton(const ui::theme::CustomTheme &theme, WidgetMode mode, QWidget *parent,
                          ui::AnimationClock *clock) {
    // The same height call as for the text column, so artwork and text agree at any text scale.
    const qreal edge = UiKitRolesB::songCardHeight(theme.theme(), UiKitRolesB::textScale());
    auto *image = new SkeletonBase(theme, edge, edge, nullptr, clock);
    image->setObjectName(QStringLiteral("image_song_skeleton"));
    auto *row =
        new cards::CardWrapper(image, makeSongDescriptionSkeleton(theme, mode, nullptr, clock));
    auto *card = new cards::CardWrapperWithDivider(theme, row, parent);
    card->setObjectName(QStringLiteral("card_skeleton"));
    return card;
}

} // namespace lirva::app::components::skeletons
