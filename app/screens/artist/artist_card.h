#pragma once

#include "app/apple/artist/artist.h"
#include "app/catalogue/artist_state.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace lirva::app::catalogue {
class ArtistBloc;
class ArtistProvider;
} // namespace lirva::app::catalogue
namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::artist {

// The mark before an artist's name in song rows: the follow glyph in the
// accent for a liked artist, the unfollow glyph for a disliked one, nothing
// otherwise (nor without an id). It reads the stored rating when built and
// when `refresh` is called.
class ArtistRatingIcon final : public QWidget {
    Q_OBJECT

public:
    ArtistRatingIcon(ui::UiContext ui, QString artistId, int size,
                     const catalogue::ArtistProvider &provider, QWidget *parent = nullptr);

    void refresh();
    [[nodiscard]] int shownRating() const { return m_rating; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext m_ui;
    QString m_artistId;
    int m_size;
    const catalogue::ArtistProvider &m_provider;
    int m_rating = 0;
};

// The artist row of the rated-artists list and the artist search results:
// the artist's picture, name and (in search results) its album and
// playlist counts, and the rating badge, which clears the rating. A row owns
// its bloc; search rows load the artist's relationships once, rows of the
// rated list never load.
class ArtistCard final : public QWidget {
    Q_OBJECT

public:
    struct Deps {
        ui::UiContext ui;
        std::shared_ptr<catalogue::ArtistBloc> bloc;
        std::function<void(const QString &artistId)> openArtist;
        components::images::ImageLoader *loader = nullptr;
    };

    ArtistCard(Deps deps, std::optional<apple::Artist> artist, bool inRatingList,
               QWidget *parent = nullptr);
    ~ArtistCard() override;

    // The swipe actions: a second follow or unfollow clears the rating.
    void follow();
    void unfollow();
    // The badge's tap.
    void clearRating();
    [[nodiscard]] int storedRating() const;
    // "3 +" style counts, empty in the rated list.
    [[nodiscard]] QString albumCountText() const;
    [[nodiscard]] QString playlistCountText() const;

private:
    void renderState(const catalogue::ArtistState &state);
    void renderBody(const catalogue::ArtistViewModel &model);
    void clearBody();

    Deps m_deps;
    bool m_inRatingList;
    QWidget *m_body = nullptr;
    QString m_albums;
    QString m_playlists;
};

} // namespace lirva::app::screens::artist
