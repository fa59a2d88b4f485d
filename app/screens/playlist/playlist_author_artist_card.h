#pragma once

#include "app/apple/artist/artist.h"
#include "app/catalogue/playlist_author.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace lirva::app::components {
class BaseIconButton;
}
namespace lirva::app::components::images {
class ImageLoader;
class MusicImage;
} // namespace lirva::app::components::images

namespace lirva::app::screens::playlist {

// A 44 × 44 box holding a checkbox: ticked, unticked, or mixed (absent
// value). Without a handler it is disabled.
class PlaylistAuthorCheckbox final : public QWidget {
    Q_OBJECT

public:
    PlaylistAuthorCheckbox(ui::UiContext ui, std::optional<bool> value,
                           const QString &semanticLabel, std::function<void(bool)> onChanged,
                           const QString &key, QWidget *parent = nullptr);

    void setValue(std::optional<bool> value);
    void setOnChanged(std::function<void(bool)> onChanged);
    [[nodiscard]] std::optional<bool> value() const { return m_value; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toggle();

    ui::UiContext m_ui;
    std::optional<bool> m_value;
    std::function<void(bool)> m_onChanged;
};

// Finds an artist's catalogue details for its row; none when unknown.
using PlaylistAuthorArtistLookup =
    std::function<QCoro::Task<std::optional<apple::Artist>>(QString id, QString storeFront)>;

struct PlaylistAuthorArtistCardDeps {
    ui::UiContext ui;
    PlaylistAuthorArtistLookup lookup;
    components::images::ImageLoader *loader = nullptr;
    // Opens the artist page: the artist shown and the storefront.
    std::function<void(const apple::Artist &shown, const QString &storeFront)> openArtist;
};

// One artist of the owner's list: checkbox, round picture, name and the
// user's rating of it, and the like and dislike buttons. It keeps no rating
// of its own: the page passes the rating and the callbacks (absent ones
// disable their controls) and the row reports what was pressed.
class PlaylistAuthorArtistCard final : public QWidget {
    Q_OBJECT

public:
    PlaylistAuthorArtistCard(PlaylistAuthorArtistCardDeps deps,
                             catalogue::PlaylistAuthorArtist artist, QWidget *parent = nullptr);

    // Rating 1 like, -1 dislike, else none.
    void update(int rating, bool selected, std::function<void(bool)> onSelected,
                std::function<void(int)> onRate);
    [[nodiscard]] const catalogue::PlaylistAuthorArtist &artist() const { return m_artist; }
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] int rating() const { return m_rating; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> loadArtwork();
    void renderArtist();
    void renderRating();
    [[nodiscard]] apple::Artist shownArtist() const;

    PlaylistAuthorArtistCardDeps m_deps;
    catalogue::PlaylistAuthorArtist m_artist;
    std::optional<apple::Artist> m_catalogArtist;
    int m_rating = 0;
    std::function<void(int)> m_onRate;
    PlaylistAuthorCheckbox *m_checkbox = nullptr;
    components::images::MusicImage *m_image = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    components::BaseIconButton *m_like = nullptr;
    components::BaseIconButton *m_dislike = nullptr;
};

} // namespace lirva::app::screens::playlist
