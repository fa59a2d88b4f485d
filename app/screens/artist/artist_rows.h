#pragma once

#include "app/apple/album/album.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QListView;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components::song {
class SongCardHost;
class SongListView;
} // namespace lirva::app::components::song
namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::artist {

// The artist's newest release: its artwork, date, name, song count and
// explicit mark; a tap opens the album (an album without an id does not
// react).
class ArtistLatestReleaseCard final : public QWidget {
    Q_OBJECT

public:
    ArtistLatestReleaseCard(ui::UiContext ui, const apple::Album &album,
                            std::function<void(const apple::Album &)> open,
                            components::images::ImageLoader *loader = nullptr,
                            QWidget *parent = nullptr);
};

// A station or similar-artist row: rounded artwork, title on up to two
// lines, a trailing glyph; a tap runs `action`.
class ArtistRelatedTile final : public QWidget {
    Q_OBJECT

public:
    ArtistRelatedTile(ui::UiContext ui, const QString &key, std::optional<apple::Artwork> artwork,
                      const QString &title, bool playGlyph, std::function<void()> action,
                      components::images::ImageLoader *loader = nullptr, QWidget *parent = nullptr);
};

// What a list of song rows needs.
struct ArtistSongRows {
    catalogue::SongAccess &songs;
    catalogue::SongStore &songStore;
    components::song::SongCardHost &host;
    components::song::SongArtworkLoad rowArtwork;
    // A click on a row's artist line.
    std::function<void(const apple::SongPtr &)> openArtist = {};
};

// One column of top songs: the one song list with its painted rows, as
// tall as its rows, with each row's rank before it.
class ArtistTopSongsColumn final : public QWidget {
    Q_OBJECT

public:
    ArtistTopSongsColumn(ui::UiContext ui, ArtistSongRows rows, std::vector<apple::SongPtr> songs,
                         int firstRank, bool showRanks,
                         std::function<void(const apple::SongPtr &)> beforePlay,
                         QWidget *parent = nullptr);

    [[nodiscard]] QListView *list() const;
    [[nodiscard]] int rowHeight() const;

private:
    components::song::SongListView *m_list = nullptr;
};

} // namespace lirva::app::screens::artist
