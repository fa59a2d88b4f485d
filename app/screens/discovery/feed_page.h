#pragma once

#include "app/discovery/feed_bloc.h"
#include "app/screens/discovery/discovery_list_frame.h"

#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::discovery {

// One entry of the feed's artist view, made from the albums.
struct FeedArtistSummary {
    // The artist id, or the lower-cased name without one.
    QString key;
    std::optional<QString> artistId;
    QString name;
    std::optional<apple::Artist> artist;
    apple::Album album;
    int albumCount = 0;
    QStringList searchTerms;

    // The lower-cased query is in the name or one of the terms.
    [[nodiscard]] bool matches(const QString &query) const;
};

// The artists of the albums in the order of their newest album; an album
// without any artist name is left out.
[[nodiscard]] std::vector<FeedArtistSummary>
feedArtistSummaries(const std::vector<apple::Album> &albums);
// The lower-cased query is in the album's name, artist name or a genre.
[[nodiscard]] bool feedAlbumMatches(const apple::Album &album, const QString &query);
// "9/10" when some tracks cannot play, else the track count.
[[nodiscard]] QString feedSongCount(const apple::Album &album);

struct FeedPageDeps {
    ui::UiContext ui;
    std::shared_ptr<app::discovery::FeedBloc> bloc;
    components::images::ImageLoader *loader = nullptr;
    std::function<void(const apple::Album &)> openAlbum;
    std::function<void(const QString &artistId, const QString &name)> openArtist;
    // The error panel of a failed load (the app's shared one); none: the
    // kit's panel with the network error text.
    std::function<QWidget *(const std::exception_ptr &, std::function<void()> retry,
                            QWidget *parent)>
        errorPanel;
};

// The page of the route "feed": the new releases of liked artists as an
// album list and an artist list, narrowed by the search.
class FeedPage final : public DiscoveryListFrame {
    Q_OBJECT

public:
    explicit FeedPage(FeedPageDeps deps, QWidget *parent = nullptr);

protected:
    void render() override;
    void load() override;
    void showEvent(QShowEvent *event) override;

private:
    void renderData(const app::discovery::FeedViewModel &model);
    [[nodiscard]] QWidget *albumRow(const apple::Album &album, QWidget *parent) const;
    [[nodiscard]] QWidget *artistRow(const FeedArtistSummary &summary, QWidget *parent) const;

    FeedPageDeps m_deps;
    bool m_shownBefore = false;
};

} // namespace lirva::app::screens::discovery
