#pragma once

#include "app/playback/current_play_session_view.h"
#include "app/playback/current_play_view_model.h"
#include "app/screens/now_playing/current_play_queue.h"
#include "app/screens/now_playing/transport_buttons.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace lirva::app::components {
class BaseIconButton;
class LirvaIcon;
namespace images {
class ImageLoader;
class MusicImage;
} // namespace images
namespace cards {
class MarqueeTestable;
}
namespace play_buttons {
class PlayButton;
class PlayButtonSource;
class ForwardButton;
} // namespace play_buttons
namespace onboarding {
class BusyIndicator;
}
} // namespace lirva::app::components

namespace lirva::app::screens::now_playing {

// What the header's controls do; each goes to the bound bloc, the song
// provider or a navigation. An empty one does nothing.
struct HeaderActions {
    // The song's like and dislike buttons act on this bloc and provider
    // themselves; the artwork's gestures use `like` and `dislike`.
    playback::CurrentPlayBloc *bloc = nullptr;
    catalogue::SongAccess *songs = nullptr;
    RatingFeedback feedback;
    std::function<void()> like;
    std::function<void()> dislike;
    // 1 favourite, -1 block; pressing the artist's rating again clears it.
    std::function<void(int rating)> rateArtist;
    std::function<int()> artistRating;
    std::function<void()> openAlbum;
    std::function<void()> openArtist;
    std::function<void()> previous;
    std::function<void()> next;
    std::function<void()> shuffle;
    std::function<void()> repeat;
    std::function<void()> toggleInfinite;
    std::function<void(bool play)> stationSearchPress;
    // The position slider and the output volume row, when the app has them.
    std::function<QWidget *(QWidget *parent)> makeSlider;
    std::function<QWidget *(QWidget *parent)> makeVolume;
};

// The shared-listening state the header shows.
struct HeaderSession {
    // A link is active and it is not the personal one.
    bool publicLink = false;
    bool family = false;
    playback::SessionSeat role = playback::SessionSeat::listener;
    playback::ShareConnectionStatus connection = playback::ShareConnectionStatus::disconnected;
    QString connectionError;
    services::common::SharedPlaybackUiStatus sync = services::common::SharedPlaybackUiStatus::idle;
    QString syncError;
    // A command of this device's that moves the queue waits for the host.
    bool pendingCommand = false;
    [[nodiscard]] bool showStatus() const { return publicLink || family; }
    bool operator==(const HeaderSession &) const = default;
};

// The artwork card: the picture at its exact pixel edge with the album and
// release clouds and the explicit badge; a swipe right or a double tap likes
// the song, a swipe left dislikes it (the card springs back), a tap opens
// the album; a cover shows loading, a pending shared command, or a
// station's song search.
class ArtworkCard final : public QWidget {
    Q_OBJECT
public:
    ArtworkCard(ui::UiContext ui, HeaderActions &actions, QWidget *parent = nullptr);
    void setEdge(int edge);
    void render(const playback::CurrentPlayViewModel *viewModel, bool pendingCommand,
                bool canPauseSearch);
    void setImageLoader(components::images::ImageLoader *loader);
    [[nodiscard]] components::images::MusicImage *image() const { return image_; }
    [[nodiscard]] bool isCovered() const { return covered_; }
    [[nodiscard]] StationSongSearchPanel *searchPanel() const { return search_; }
    // The drag so far, as a swipe sees it.
    [[nodiscard]] int swipeOffset() const { return swipe_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class Decor;
    void placeChildren();

    ui::UiContext ui_;
    HeaderActions &actions_;
    components::images::MusicImage *image_ = nullptr;
    Decor *decor_ = nullptr;
    components::onboarding::BusyIndicator *spinner_ = nullptr;
    StationSongSearchPanel *search_ = nullptr;
    apple::SongPtr song_;
    int edge_ = 0;
    bool covered_ = false;
    bool pending_ = false;
    // The drag of a swipe.
    bool pressed_ = false;
    bool dragging_ = false;
    bool doubleTapped_ = false;
    QPoint pressAt_;
    int swipe_ = 0;
    utils::Timer tap_;
};

// The shared session's connection and sync, in one centred row.
class SessionStatusRow final : public QWidget {
    Q_OBJECT
public:
    explicit SessionStatusRow(ui::UiContext ui, QWidget *parent = nullptr);
    void render(const HeaderSession &session);
    [[nodiscard]] QString connectionLabel() const;
    [[nodiscard]] QString syncLabel() const;
    [[nodiscard]] QColor syncColor() const { return syncColor_; }
    [[nodiscard]] QString errorDetails() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    QLabel *connection_ = nullptr;
    components::LirvaIcon *cloud_ = nullptr;
    QLabel *sync_ = nullptr;
    components::LirvaIcon *error_ = nullptr;
    QColor dotColor_;
    QColor syncColor_;
};

// The pill of this device's role in a public session.
class SessionIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit SessionIndicator(ui::UiContext ui, QWidget *parent = nullptr);
    void render(const HeaderSession &session);
    [[nodiscard]] QString label() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    components::LirvaIcon *glyph_ = nullptr;
    QLabel *label_ = nullptr;
    bool owner_ = false;
};

// The upper half of the now-playing screen: artwork with the artist and
// song rating buttons beside it, title and artist, position, the shared
// session, the transport and the playback modes.
class HeaderCurrent final : public QWidget {
    Q_OBJECT
public:
    HeaderCurrent(ui::UiContext ui, components::play_buttons::PlayButtonSource *playSource,
                  HeaderActions actions, bool wideControls, QWidget *parent = nullptr);
    ~HeaderCurrent() override;

    // Lying on its side, with the height it gets when that is bounded.
    void setLandscape(bool landscape, std::optional<int> boundedHeight);
    // `viewModel` may be null (no data yet).
    void render(const playback::CurrentPlayViewModel *viewModel, const HeaderSession &session,
                const QueueContext &context);
    void setImageLoader(components::images::ImageLoader *loader);

    [[nodiscard]] ArtworkCard *artwork() const { return artwork_; }
    [[nodiscard]] int artworkEdge() const { return edge_; }
    [[nodiscard]] bool isLandscape() const { return landscape_; }
    [[nodiscard]] QString songTitle() const;
    [[nodiscard]] RatingPulseButton *songLike() const { return songLike_; }
    [[nodiscard]] RatingPulseButton *songDislike() const { return songDislike_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupArtworkRow();
    void setupTitle();
    void setupControls(components::play_buttons::PlayButtonSource *playSource);
    void relayout();
    void applyTheme();
    [[nodiscard]] int offeredWidth() const;

    ui::UiContext ui_;
    HeaderActions actions_;
    bool wideControls_;
    bool landscape_ = false;
    std::optional<int> boundedHeight_;
    int edge_ = 0;
    HeaderSession session_;

    QVBoxLayout *outer_ = nullptr;
    QWidget *content_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *artworkRow_ = nullptr;
    components::BaseIconButton *artistBlock_ = nullptr;
    components::BaseIconButton *artistFavorite_ = nullptr;
    RatingPulseButton *songDislike_ = nullptr;
    RatingPulseButton *songLike_ = nullptr;
    ArtworkCard *artwork_ = nullptr;
    QWidget *titleBlock_ = nullptr;
    QVBoxLayout *titleColumn_ = nullptr;
    components::cards::MarqueeTestable *title_ = nullptr;
    QLabel *artist_ = nullptr;
    QWidget *position_ = nullptr;
    // Drives the kit's position line when no full slider is offered.
    class PositionClock;
    PositionClock *positionClock_ = nullptr;
    SessionIndicator *indicator_ = nullptr;
    SessionStatusRow *status_ = nullptr;
    QWidget *transport_ = nullptr;
    QWidget *modes_ = nullptr;
    components::BaseIconButton *shuffle_ = nullptr;
    components::BaseIconButton *repeat_ = nullptr;
    InfinitePlaybackButton *infinite_ = nullptr;
    QString shownTitle_;
};

} // namespace lirva::app::screens::now_playing
