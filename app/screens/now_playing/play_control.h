#pragma once

#include "app/playback/apple_music_storefront_recovery.h"
#include "app/screens/now_playing/share_playback_button.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QLocale>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::components {
class BaseIconButton;
class LirvaIcon;
class SlidableWrapper;
namespace images {
class ImageLoader;
class MusicImage;
} // namespace images
namespace play_buttons {
class PlayButton;
class PlayButtonSource;
class ForwardButton;
} // namespace play_buttons
} // namespace lirva::app::components

namespace lirva::app::playback {
class CurrentPlayArtistRatings;
class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayState;
class PlayStore;
class SongSliderBloc;
} // namespace lirva::app::playback

namespace lirva::app::screens::now_playing {

class PlayModeButton;
class PreviousButton;
class SongSliderView;

// What the mini player is made with; the raw pointers outlive it and an
// empty hook does nothing.
struct PlayControlDeps {
    // The bloc shown when there is no device registry.
    std::shared_ptr<playback::CurrentPlayBloc> bloc;
    // The registry of playback devices; the bar follows its active bloc.
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry;
    playback::SongSliderBloc *slider = nullptr;
    catalogue::SongAccess *songs = nullptr;
    playback::CurrentPlayArtistRatings *artists = nullptr;
    playback::PlayStore *playStore = nullptr;
    components::images::ImageLoader *imageLoader = nullptr;
    // The play buttons' source over the bound bloc (the composition root's
    // adapter to the kit); without it the buttons show nothing playing.
    std::function<std::unique_ptr<components::play_buttons::PlayButtonSource>(
        playback::CurrentPlayBloc &bloc)>
        makePlaySource;
    // The narrow way into now playing (with the native refresh) and the wide.
    std::function<void()> openNarrow;
    std::function<void()> openWide;
    std::function<std::optional<playback::StorefrontIdentity>()> accountStorefront;
    // The interface language (the previous and next glyphs follow it).
    std::optional<QLocale> locale;
    // The output-route item of the full wide row: in the test and emulator
    // environments an antenna that closes the current route (`closeRoute`),
    // elsewhere the platform's route picker.
    bool testEnvironment = false;
    std::function<void()> closeRoute;
    // The shared-listening button of each layout; a disabled stand-in
    // without it.
    SharePlaybackFactory makeSharePlayback;
};

// The strip at the bottom of every page: the song the active playback
// device plays, with play/pause and next, opening the now-playing page. In
// a narrow window it is one song row that slides open to rate the song and
// its artist; in a wide one a slider over a row of controls, in full from
// 1100 pixels and compact below. Without a song to show it takes no room.
class PlayControl final : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        hidden,
        notice,
        narrowLoading,
        narrow,
        wideFull,
        wideCompact
    };
    static constexpr int kWideFrom = 600;
    static constexpr int kFullRowFrom = 1100;

    PlayControl(ui::UiContext ui, PlayControlDeps deps, QWidget *parent = nullptr);
    ~PlayControl() override;

    [[nodiscard]] Look look() const { return look_; }
    [[nodiscard]] playback::CurrentPlayBloc *boundBloc() const { return bloc_.get(); }
    [[nodiscard]] QString shownTitle() const;

    // The taps, as the rows and the swipe panes make them.
    void loveTap();
    void dislikeTap();
    void followArtist(int rating);
    void openCurrent(bool wide);
    void publishSong();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void bind();
    void setupNarrow();
    void setupWide();
    void render();
    [[nodiscard]] Look lookFor(const playback::CurrentPlayState &state) const;
    [[nodiscard]] std::shared_ptr<playback::CurrentPlayBloc> activeBloc() const;

    ui::UiContext ui_;
    PlayControlDeps deps_;
    std::shared_ptr<playback::CurrentPlayBloc> bloc_;
    std::unique_ptr<QObject> blocContext_;
    std::unique_ptr<components::play_buttons::PlayButtonSource> playSource_;
    Look look_ = Look::hidden;
    utils::Timer tap_;
    bool doubleTapped_ = false;

    // Narrow.
    QWidget *narrow_ = nullptr;
    components::SlidableWrapper *slidable_ = nullptr;
    QWidget *narrowRow_ = nullptr;
    components::images::MusicImage *narrowArt_ = nullptr;
    // The title and artist lines: the keyboard's way to now playing.
    QWidget *narrowSong_ = nullptr;
    QLabel *narrowTitle_ = nullptr;
    QLabel *narrowArtist_ = nullptr;
    components::play_buttons::PlayButton *narrowPlay_ = nullptr;
    // Wide.
    QWidget *wide_ = nullptr;
    QHBoxLayout *wideRow_ = nullptr;
    SongSliderView *wideSlider_ = nullptr;
    SongSliderView *wideSliderTimes_ = nullptr;
    QWidget *songBlock_ = nullptr;
    components::images::MusicImage *wideArt_ = nullptr;
    QLabel *wideTitle_ = nullptr;
    QLabel *wideArtist_ = nullptr;
    QLabel *wideAlbum_ = nullptr;
    components::BaseIconButton *love_ = nullptr;
    components::BaseIconButton *dislike_ = nullptr;
    QWidget *ratingBox_ = nullptr;
    QWidget *firstDivider_ = nullptr;
    QWidget *secondDivider_ = nullptr;
    PlayModeButton *repeat_ = nullptr;
    PlayModeButton *shuffle_ = nullptr;
    // The full row's previous and next, and the compact row's smaller pair.
    PreviousButton *previous_ = nullptr;
    PreviousButton *compactPrevious_ = nullptr;
    QWidget *wideNext_ = nullptr;
    QWidget *compactNext_ = nullptr;
    components::play_buttons::PlayButton *widePlay_ = nullptr;
    components::play_buttons::PlayButton *compactPlay_ = nullptr;
    QWidget *wideShareLabelled_ = nullptr;
    QWidget *wideSharePlain_ = nullptr;
    QWidget *queueText_ = nullptr;
    components::LirvaIcon *queueGlyph_ = nullptr;
    components::BaseIconButton *queueIcon_ = nullptr;
    components::BaseIconButton *fullScreen_ = nullptr;
    QWidget *airPlay_ = nullptr;
    // The storefront notice, while the state's error is a storefront mismatch.
    QWidget *notice_ = nullptr;
};

} // namespace lirva::app::screens::now_playing
