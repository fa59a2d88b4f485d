#pragma once

#include "app/apple/station/station.h"
#include "app/base/navigation/navigates.h"
#include "app/catalogue/artist_state.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/play_resource_group.h"
#include "app/screens/artist/artist_rows.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace lirva::router {
class BaseRouterDelegate;
}
namespace lirva::app::catalogue {
class ArtistBloc;
}
namespace lirva::app::playback {
class SongPlayPort;
}
namespace lirva::app::components {
class BaseIconButton;
}
namespace lirva::app::playback::listening_filter {
class GenresBloc;
}
namespace lirva::app::components::resource_header {
class ResourceScrollPage;
}

namespace lirva::app::screens::artist {

// What the artist page takes from the app.
struct ArtistPageDeps {
    ui::UiContext ui;
    std::shared_ptr<catalogue::ArtistBloc> bloc;
    ArtistSongRows rows;
    // The release grids' tiles (the album tile among them) and stations.
    components::cards::ResourceCardServices cards;
    // The one road to playback: a tapped top song plays the top songs from
    // it. Outlives the page; none plays nothing.
    playback::SongPlayPort *play = nullptr;
    router::BaseRouterDelegate *home = nullptr;
    std::function<QString()> browsingStorefront;
    QString siteName;
    QString siteOrigin;
    QUrl searchEngine;
    components::images::ImageLoader *loader = nullptr;
    // The genre filter behind the header's genre pills (a tap switches a
    // genre); none: the pills only show the names.
    std::shared_ptr<playback::listening_filter::GenresBloc> genres{};
    // Plays a whole heading's group (the play buttons of the top songs,
    // playlists, albums and singles headings); none: inert buttons.
    components::ResourceGroupPlayback *groups = nullptr;
    // The shared error panel for a failed load (no retry); none: the kit's
    // panel with the plain network sentence.
    std::function<QWidget *(const std::exception_ptr &error, std::function<void()> retry,
                            QWidget *parent)>
        errorPanel{};
};

// The page of the route "artist": it owns its bloc and loads the artist
// with its views (from the cache first); it shows the header with the
// rating buttons, the latest release and the top songs, the playlists,
// albums and singles, the radio stations and similar artists.
class ArtistPage final : public QWidget {
    Q_OBJECT

public:
    ArtistPage(ArtistPageDeps deps, base::navigation::ArtistArgs args, QWidget *parent = nullptr);
    ~ArtistPage() override;

    // Reloads from the catalogue (the refresh action).
    void reload();
    void like();
    void dislike();
    [[nodiscard]] int shownRating() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString sourceId() const;
    [[nodiscard]] components::resource_header::ResourceScrollPage *scrollPage() const {
        return m_page;
    }
    [[nodiscard]] int topSongColumns() const { return m_topColumns; }
    [[nodiscard]] bool releaseBeside() const { return m_releaseBeside; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupFrame();
    void setupToolbar();
    void renderState(const catalogue::ArtistState &state);
    void renderHeader();
    void renderSections();
    void renderRatingButtons();
    // Grids grow with their width; the scroll area learns their heights.
    void fitGrids();
    // The layout choices follow the width the sections get.
    void onViewportResized();
    void playTopSong(const apple::SongPtr &song);
    void playStation(const apple::Station &station);
    void openAlbum(const apple::Album &album);
    [[nodiscard]] QString storefront() const;
    [[nodiscard]] std::optional<apple::Artwork> artwork() const;
    [[nodiscard]] const apple::Artist *artist() const;
    // The title row of a section; with a group id, the play button of the
    // group at its end (inert while `resources` is none).
    [[nodiscard]] QWidget *sectionHeading(const QString &title, const QString &key, QWidget *parent,
                                          int minimumHeight = 0, const QString &groupId = {},
                                          std::optional<components::ResourceList> resources = {});
    [[nodiscard]] int sectionWidth() const;

    ArtistPageDeps m_deps;
    base::navigation::ArtistArgs m_args;
    std::optional<catalogue::ArtistViewModel> m_viewModel;
    QString m_rememberedName;
    std::optional<QString> m_rememberedArtwork;
    components::resource_header::ResourceScrollPage *m_page = nullptr;
    QWidget *m_sections = nullptr;
    QWidget *m_stateView = nullptr;
    std::vector<components::BaseIconButton *> m_likeButtons;
    std::vector<components::BaseIconButton *> m_dislikeButtons;
    bool m_forceDarkButtons = false;
    int m_topColumns = 0;
    bool m_releaseBeside = false;
    // The rating buttons stand on the wide header's dark glass.
    bool m_headerForcedDark = false;
    int m_builtWidth = -1;
};

} // namespace lirva::app::screens::artist
