#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/catalogue/playlist_detail_bloc.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/screens/playlist/favorite_playlist_button.h"
#include "app/screens/playlist/playlist_author_ratings.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListView;

namespace lirva::router {
class BaseRouterDelegate;
}
namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::playback {
class SongPlayPort;
}
namespace lirva::app::components::song {
class SongCardHost;
struct SongListPage;
} // namespace lirva::app::components::song
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::play_buttons {
class AddResourceButton;
class LibraryPlaylistAccess;
class RandomPlaylistSource;
} // namespace lirva::app::components::play_buttons
namespace lirva::app::components::resource_header {
class ResourceScrollPage;
}

namespace lirva::app::screens::resource_songs {
class ResourceSongsPage;
}

namespace lirva::app::screens::playlist {

// What the playlist page takes from the app.
struct PlaylistPageDeps {
    ui::UiContext ui;
    std::shared_ptr<catalogue::PlaylistDetailBloc> bloc;
    catalogue::SongAccess &songs;
    catalogue::SongStore &songStore;
    components::song::SongCardHost &host;
    // The one road to playback: a tapped song plays the list from it, the
    // play and shuffle buttons play it all and open now playing. Outlives
    // the page; none plays nothing.
    playback::SongPlayPort *play = nullptr;
    router::BaseRouterDelegate *home = nullptr;
    // The storefront the user browses, and the user's own.
    std::function<QString()> browsingStorefront;
    std::function<QString()> ownStorefront;
    // The product's name (the share text).
    QString productName;
    // The web link of a list: the public link, or a shared copy of its
    // songs made on the backend. Failures reach the share's snack bar.
    std::function<QCoro::Task<QString>(QString name, std::vector<apple::SongPtr> songs,
                                       std::optional<QString> id, QString storeFront)>
        shareUrl;
    // Checks a shared playlist with the backend (not awaited).
    std::function<void(apple::Playlist playlist, QString storeFront)> syncPlaylist;
    // Opens the copy-to-library picker for the shown songs over `anchor`;
    // no copy button without it.
    std::function<void(QWidget *anchor, std::optional<QString> name,
                       std::vector<apple::SongPtr> songs, QString sourceId, bool hasResources)>
        copyToLibrary{};
    // The user's library behind the add-to-library button of a catalogue
    // playlist; no button without it.
    std::shared_ptr<components::play_buttons::LibraryPlaylistAccess> library{};
    FavoritePlaylistBackend favorites;
    PlaylistAuthorSummaryLoad authorSummary;
    // The all-playlists list behind the random button (random pages only).
    components::play_buttons::RandomPlaylistSource *random = nullptr;
    components::images::ImageLoader *loader = nullptr;
    components::song::SongArtworkLoad rowArtwork;
};

// What the route hands to the page.
struct PlaylistPageArgs {
    std::optional<QString> id;
    std::optional<QString> store;
    std::optional<QString> name;
    bool random = false;
    std::optional<QString> heroTag;
    catalogue::PlaylistResources resources;
    std::optional<apple::Playlist> playlist;
};

// The page of the route "playlist", for every kind of playlist: it owns its
// bloc and starts the first load at once (the cache allowed), shows the
// playlist in the collapsing header (the author panel for a shared one), the
// songs one row per recording in the one song list, growing page by page as
// the user nears its end, and the long notes.
class PlaylistDetailPage final : public QWidget {
    Q_OBJECT

public:
    PlaylistDetailPage(PlaylistPageDeps deps, PlaylistPageArgs args, QWidget *parent = nullptr);
    ~PlaylistDetailPage() override;

    // Reset, then load (a pull or a retry).
    void reload(bool useCache = true);
    // The hook of every song row: plays deep copies of the playlist's songs
    // from the tapped one.
    void playSong(const apple::SongPtr &song);
    void play(bool shuffle);
    // Scrolls to the row of the recording with this ISRC key.
    void goToSong(const QString &isrcKey);

    [[nodiscard]] QString sourceId() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] bool shareShown() const;
    // The header's add-to-library button, when the playlist is a catalogue
    // one and the app gave the library.
    [[nodiscard]] components::play_buttons::AddResourceButton *addButton() const;
    [[nodiscard]] components::resource_header::ResourceScrollPage *scrollPage() const {
        return m_page;
    }
    [[nodiscard]] QListView *trackList() const;
    [[nodiscard]] const std::optional<catalogue::PlaylistDetailData> &lastData() const {
        return m_last;
    }

private:
    void setupFrame();
    void setupToolbar();
    void setupSections();
    void renderState(const catalogue::PlaylistDetailState &state);
    void renderActions();
    void renderHeader();
    void showEvent(QShowEvent *event) override;
    void renderTracks();
    // The list's next page: asks the bloc for the playlist's next tracks
    // and waits until it has them (or has none).
    static QCoro::Task<components::song::SongListPage>
    nextTracksPage(QPointer<PlaylistDetailPage> self);
    void renderNotes();
    void showEmpty();
    void showError(const std::exception_ptr &error);
    void openSongArtist(const apple::SongPtr &song);
    void openAuthor(bool likes);
    void share();
    [[nodiscard]] std::optional<apple::Artwork> artwork() const;
    [[nodiscard]] QString storeFront() const;
    [[nodiscard]] bool hasPublicLink() const;
    [[nodiscard]] QString headerSignature() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] std::optional<QString> libraryGlobalId() const;

    PlaylistPageDeps m_deps;
    PlaylistPageArgs m_args;
    QString m_title;
    std::optional<catalogue::PlaylistDetailData> m_last;
    components::resource_header::ResourceScrollPage *m_page = nullptr;
    QWidget *m_actions = nullptr;
    resource_songs::ResourceSongsPage *m_songs = nullptr;
    QLabel *m_notes = nullptr;
    QPointer<QWidget> m_shareButton;
    // The header is built again only when what it shows changed; a list
    // that grew by a page only updates its count.
    QString m_headerSignature;
    QPointer<QLabel> m_countLabel;
    QPointer<components::play_buttons::AddResourceButton> m_addButton;
    bool m_actionsForData = false;
};

} // namespace lirva::app::screens::playlist
