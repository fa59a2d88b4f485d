/*
 * Builds three read-only blocks for an artist's screen: a release card, a tappable row and a
 * column of ranked songs. Each constructor assembles its whole widget tree once from the values
 * passed in, and there are no setters, so changed data means building a new widget. The card and
 * the row share the two helpers below and put their content in a body widget inside an interactive
 * surface, which reports the tap to the caller's callback. The song column instead hands its songs
 * and hooks to a list view and sizes itself from that list's row height.
 */
#include "app/screens/artist/artist_rows.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/components/song/list/song_list_view.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/artist/artist_style.h"
#include "app/screens/resource_songs/resource_page_parts.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::artist {
namespace {

// The label is created with its parent, so Qt deletes it with that parent. An empty key suits
// labels that nobody looks up by object name.
QLabel *artistRowsLabel(const QString &text, const QFont &font, const QColor &color,
                        QWidget *parent, const QString &key = {}) {
    return resource_songs::inkResourceLabel(new QLabel(text, parent), key, font, color);
}

// Makes a square image of `edge` by `edge` pixels. The fixed size keeps the surrounding row steady
// whether or not there is artwork; without artwork both the artwork and the URL template are
// passed as none. A null loader leaves the image with whatever it was constructed with.
components::images::MusicImage *
artistRowsImage(ui::UiContext ui, const std::optional<apple::Artwork> &artwork, int edge,
                double radius, components::images::ImageLoader *loader, QWidget *parent) {
    auto *image = new components::images::MusicImage(ui.theme, parent);
    if (loader != nullptr) {
        image->setLoader(loader);
    }
    image->setCornerRadius(radius);
    image->setArtwork(artwork);
    image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    image->setImageWidth(edge);
    image->setFixedSize(edge, edge);
    return image;
}

} // namespace

ArtistLatestReleaseCard::ArtistLatestReleaseCard(ui::UiContext ui, const apple::Album &album,
                                                 std::function<void(const apple::Album &)> open,
                                                 components::images::ImageLoader *loader,
                                                 QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("artist_latest_release"));
    setMaximumWidth(kArtist.releaseMaxWidth);
    const auto &theme = ui.theme.theme();
    const std::optional<apple::AlbumAttributes> &attributes = album.attributes;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    surface->setInset(QMargins(8, 8, 8, 8));
    surface->setCornerRadius(kArtist.releaseRadius);
    surface->setMinimumExtent(QSize(44, 44));
    surface->setCursor(Qt::PointingHandCursor);
    // Both an id and a callback are needed before a tap handler is set. The lambda copies the
    // album, since the reference given to the constructor may be gone by the time of the tap.
    if (album.id && open) {
        surface->setOnTap([open, album]() { open(album); });
        // Tab stops on it: a reader says the release it opens, not "button".
        surface->setAccessibleName(attributes && attributes->name ? *attributes->name : QString());
    }
    outer->addWidget(surface);
    auto *body = new QWidget(surface);
    auto *row = ui::marginlessRow(body, kArtist.releaseGap);
    auto *image = artistRowsImage(ui, attributes ? attributes->artwork : std::nullopt,
                                  kArtist.releaseArtwork, kArtist.tileArtworkRadius, loader, body);
    image->setObjectName(QStringLiteral("artist_latest_release_artwork"));
    row->addWidget(image, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    // Missing attributes and a missing date both end as an empty string, and the line is then left
    // out, so the name moves up to the top of the column.
    const QString date =
        attributes ? attributes->releaseDateTimeLocal().value_or(QString()) : QString();
    if (!date.isEmpty()) {
        column->addWidget(artistRowsLabel(date, theme.font(theme.text.bodySmall),
                                          theme.colors.onSurfaceVariant, body));
    }
    auto *name = artistRowsLabel(attributes && attributes->name ? *attributes->name : QString(),
                                 theme.font(theme.text.titleSmall), theme.colors.onSurface, body,
                                 QStringLiteral("artist_latest_release_name"));
    // Caps the name at three lines: with a line spacing of 20 pixels the label gets at most 60, so
    // a long title can't stretch the card.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 3);
    column->addWidget(name);
    // Tests whether the count is known, not whether it is above zero.
    if (attributes && attributes->trackCount) {
        column->addWidget(artistRowsLabel(
            l10n::CustomLocalization().artistReleaseSongCount(int(*attributes->trackCount)),
            theme.font(theme.text.bodySmall), theme.colors.onSurface, body,
            QStringLiteral("artist_latest_release_count")));
    }
    if (attributes && attributes->isExplicit()) {
        column->addWidget(new components::LirvaIcon(components::Glyph::explicitMark, 16,
                                                    theme.colors.onSurfaceVariant, body));
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    surface->setChild(body);
    // Must follow setChild, because a layout can only align a widget it already holds. Leading
    // alignment keeps the body at its own width instead of spreading it over the surface.
    surface->layout()->setAlignment(body, Qt::AlignLeading | Qt::AlignVCenter);
}

ArtistRelatedTile::ArtistRelatedTile(ui::UiContext ui, const QString &key,
                                     std::optional<apple::Artwork> artwork, const QString &title,
                                     bool playGlyph, std::function<void()> action,
                                     components::images::ImageLoader *loader, QWidget *parent)
    : QWidget(parent) {
    setObjectName(key);
    const auto &theme = ui.theme.theme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *surface = new components::AppleInteractiveSurface(ui, this);
    surface->setInset(QMargins(kArtist.side, 8, kArtist.side, 8));
    surface->setMinimumExtent(QSize(44, kArtist.tileMinHeight));
    surface->setCursor(Qt::PointingHandCursor);
    surface->setSemanticLabel(title);
    surface->setOnTap(std::move(action));
    outer->addWidget(surface);
    auto *body = new QWidget(surface);
    auto *row = ui::marginlessRow(body, kArtist.releaseGap);
    row->addWidget(
        artistRowsImage(ui, artwork, kArtist.tileArtwork, kArtist.tileArtworkRadius, loader, body));
    auto *label =
        artistRowsLabel(title, theme.font(theme.text.titleSmall), theme.colors.onSurface, body);
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
    // The stretch gives the title all spare width, which pushes the glyph to the trailing edge.
    row->addWidget(label, 1);
    auto *glyph =
        new components::LirvaIcon(playGlyph ? components::Glyph::play : components::Glyph::forward,
                                  24, theme.colors.onSurfaceVariant, body);
    row->addWidget(glyph);
    surface->setChild(body);
    // The row spans the whole width, not only its text.
    surface->layout()->setAlignment(body, Qt::Alignment());
}

// `firstRank` counts from zero, so a page that splits its songs over several columns passes each
// one the number of songs before it. `songs` is used to fill the list, then to number the ranks
// and to compute the height.
ArtistTopSongsColumn::ArtistTopSongsColumn(ui::UiContext ui, ArtistSongRows rows,
                                           std::vector<apple::SongPtr> songs, int firstRank,
                                           bool showRanks,
                                           std::function<void(const apple::SongPtr &)> beforePlay,
                                           QWidget *parent)
    : QWidget(parent) {
    const auto &theme = ui.theme.theme();
    auto *row = ui::marginlessRow(this);
    components::song::SongRowOptions options;
    options.hooks.play = std::move(beforePlay);
    options.hooks.openArtist = rows.openArtist;
    // A column of a few songs at its full height: the artist page scrolls.
    m_list = new components::song::SongListView(ui, {rows.songs, rows.songStore, rows.host},
                                                std::move(options), this, rows.rowArtwork);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    std::vector<components::song::SongListEntry> entries;
    entries.reserve(songs.size());
    for (const apple::SongPtr &song : songs) {
        // Copies the pointer and leaves `songs` intact, as its size is still needed below after
        // `entries` has been moved away.
        entries.push_back({song, 1});
    }
    m_list->songs().setSongs(std::move(entries));
    // One height serves both the rank labels and the list, which keeps each number level with its
    // song.
    const int height = rowHeight();
    if (showRanks) {
        auto *ranks = new QWidget(this);
        ranks->setFixedWidth(kArtist.rankWidth);
        auto *column = ui::marginlessColumn(ranks);
        for (std::size_t index = 0; index < songs.size(); ++index) {
            // With `firstRank` 5, the third song (index 2) has rank 7: its label reads "8" while
            // its object name ends in 7.
            const int rank = firstRank + static_cast<int>(index);
            auto *label = new QLabel(QString::number(rank + 1), ranks);
            label->setObjectName(QStringLiteral("artist_top_song_rank_") + QString::number(rank));
            label->setAlignment(Qt::AlignCenter);
            label->setFixedHeight(height);
            label->setFont(theme.font(theme.text.bodySmall));
            ui::setTextColor(*label, theme.colors.onSurfaceVariant);
            column->addWidget(label);
        }
        column->addStretch(1);
        row->addWidget(ranks, 0, Qt::AlignTop);
    }
    // Five songs at a row height of 60 give 300 pixels; no songs give a height of zero. With the
    // scroll bar off, a smaller height would hide the last rows without a hint.
    m_list->setFixedHeight(static_cast<int>(songs.size()) * height);
    row->addWidget(m_list, 1, Qt::AlignTop);
}

// Asks the list each time, whereas the heights set in the constructor stay as they were computed
// there.
int ArtistTopSongsColumn::rowHeight() const {
    return m_list->rowHeight();
}

// Hands out the list as its Qt base class; it remains a child of this column, so callers must not
// delete it or keep it beyond the column's life.
QListView *ArtistTopSongsColumn::list() const {
    return m_list;
}

} // namespace lirva::app::screens::artist
