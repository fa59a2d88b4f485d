#pragma once

#include "app/apple/album/album.h"
#include "app/catalogue/album_state.h"
#include "app/components/song/list/song_row_artwork.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;

namespace lirva::router {
class BaseRouterDelegate;
}
namespace lirva::app::catalogue {
class AlbumBloc;
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::playback {
class SongPlayPort;
}
namespace lirva::app::components::song {
class SongCardHost;
}
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::resource_header {
class ResourceScrollPage;
}

namespace lirva::app::screens::resource_songs {
class ResourceSongsPage;
}

namespace lirva::app::screens::album {

// What the album page takes from the app.
struct AlbumPageDeps {
    ui::UiContext ui;
    std::shared_ptr<catalogue::AlbumBloc> bloc;
    catalogue::SongAccess &songs;
    catalogue::SongStore &songStore;
    components::song::SongCardHost &host;
    // The one road to playback: a tapped track plays the album from it, the
    // play and shuffle buttons play it all and open now playing. Outlives
    // the page; none plays nothing.
    playback::SongPlayPort *play = nullptr;
    // The home router: the artist link and the back arrow.
    router::BaseRouterDelegate *home = nullptr;
    // The storefront the user browses (shared links name it).
    std::function<QString()> browsingStorefront;
    QString siteName;
    QString siteOrigin;
    components::images::ImageLoader *loader = nullptr;
    // Row artwork (tests draw their own); none: the shared image loader.
    components::song::SongArtworkLoad rowArtwork;
    // Opens the copy-to-library picker for the album's tracks over `anchor`;
    // no copy button without it.
    std::function<void(QWidget *anchor, std::optional<QString> name,
                       std::vector<apple::SongPtr> songs, QString sourceId, bool hasResources)>
        copyToLibrary{};
    // The shared error panel for a failed load, with its retry; none: the
    // kit's panel with the plain network sentence.
    std::function<QWidget *(const std::exception_ptr &error, std::function<void()> retry,
                            QWidget *parent)>
        errorPanel{};
};

// The page of the route "album": it owns its bloc, starts the first load at
// once (from the cache) and shows the album in the collapsing header over
// its artwork, the tracks one row per recording and the notes.
class AlbumPage final : public QWidget {
    Q_OBJECT

public:
    AlbumPage(AlbumPageDeps deps, QString id, std::optional<QString> store,
              std::optional<apple::Album> routeAlbum, QWidget *parent = nullptr);
    ~AlbumPage() override;

    // Reloads in the browsing storefront.
    void reload(bool useCache = true);
    // The hook of every track row: plays deep copies of the album's tracks
    // from the tapped one.
    void playSong(const apple::SongPtr &song);
    // Scrolls to the row of the recording with this ISRC key (the song the
    // mini player picked); nothing when the album has none.
    void goToSong(const QString &isrcKey);

    [[nodiscard]] QString sourceId() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] components::resource_header::ResourceScrollPage *scrollPage() const {
        return m_page;
    }
    [[nodiscard]] QListView *trackList() const;
    // The link the share button hands out: <origin>/album/<storefront>/<id>.
    [[nodiscard]] QString shareUrl() const;

private:
    void setupFrame();
    void setupToolbar();
    void setupSections();
    void renderState(const catalogue::AlbumState &state);
    // The bar's filter and share buttons, once the album is loaded.
    void renderActions();
    void copyToLibrary();
    void renderHeader();
    void renderTracks();
    void renderNotes();
    void applyNotes();
    void showNotFound();
    void showError(const std::exception_ptr &error);
    void goToArtist();
    // A click on a row's artist line.
    void openSongArtist(const apple::SongPtr &song);
    void play(bool shuffle);
    [[nodiscard]] std::optional<apple::Artwork> artwork() const;

    AlbumPageDeps m_deps;
    QString m_id;
    std::optional<QString> m_store;
    std::optional<apple::Album> m_routeAlbum;
    QString m_title;
    std::optional<catalogue::AlbumViewModel> m_viewModel;
    std::optional<apple::Artwork> m_fixedArtwork;
    components::resource_header::ResourceScrollPage *m_page = nullptr;
    resource_songs::ResourceSongsPage *m_songs = nullptr;
    QLabel *m_notes = nullptr;
    QLabel *m_copyright = nullptr;
    QWidget *m_actions = nullptr;
    QWidget *m_shareButton = nullptr;
    // The album the bar's buttons were made for (id and name).
    QString m_actionsFor;
    bool m_headerWide = false;
    bool m_headerBuilt = false;
};

} // namespace lirva::app::screens::album
