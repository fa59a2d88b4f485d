#pragma once

#include "app/playback/apple_music_storefront_recovery.h"
#include "app/screens/now_playing/apple_music_storefront_error.h"
#include "app/screens/now_playing/library_song.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/screens/now_playing/share_playback_button.h"
#include "app/screens/now_playing/transport_buttons.h"
#include "app/ui/ui_context.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::play_buttons {
class PlayButtonSource;
}
namespace lirva::app::components::song {
class SongCardHost;
}
namespace lirva::app::playback {
class CurrentPlayArtistRatings;
class CurrentPlayBloc;
class CurrentPlayDeviceRegistry;
class CurrentPlayManager;
class CurrentPlayState;
class SongPlayPort;
} // namespace lirva::app::playback
namespace lirva::app::services::common {
class PlayControlService;
class SharedPlaybackCoordinator;
} // namespace lirva::app::services::common

namespace lirva::app::screens::now_playing {

class CurrentScreen;
class CurrentPlayShareMenu;

// What the now-playing page is made with, from the service container. The
// raw pointers outlive the page; an empty hook does nothing.
struct CurrentPlayPageDeps {
    // The bloc to show when there is no device registry.
    std::shared_ptr<playback::CurrentPlayBloc> bloc;
    // The registry of playback devices; the page follows its active bloc.
    std::shared_ptr<playback::CurrentPlayDeviceRegistry> registry;
    catalogue::SongAccess *songs = nullptr;
    catalogue::SongStore *songStore = nullptr;
    services::common::PlayControlService *playControl = nullptr;
    playback::CurrentPlayArtistRatings *artists = nullptr;
    // The queue rows' host and the play button's source over the bound bloc
    // (the composition root's adapters to the kit).
    std::function<std::unique_ptr<components::song::SongCardHost>(playback::CurrentPlayBloc &bloc)>
        makeSongCardHost;
    std::function<std::unique_ptr<components::play_buttons::PlayButtonSource>(
        playback::CurrentPlayBloc &bloc)>
        makePlaySource;
    // The one road from a tapped queue row to playback.
    playback::SongPlayPort *play = nullptr;
    // The shared session's engine, when one is registered.
    services::common::SharedPlaybackCoordinator *coordinator = nullptr;
    // The current-play bloc the shared session drives.
    std::function<std::shared_ptr<playback::CurrentPlayBloc>()> sessionBloc;
    components::images::ImageLoader *imageLoader = nullptr;
    std::function<std::optional<playback::StorefrontIdentity>()> accountStorefront;
    // The title's "go to source".
    std::function<void(const CurrentPlaySource &source)> openSource;
    // The album and the artist of a song (they look the song up when its
    // relationships lack them).
    std::function<void(const apple::SongPtr &song)> openAlbumOf;
    std::function<void(const apple::SongPtr &song)> openArtistOf;
    // Analytics: an event's name and its one "id" value.
    std::function<void(const QString &name, const QString &id)> logEvent;
    ExternalUrlOpener openUrl;
    // The share link of a queue.
    std::function<QCoro::Task<QString>(QString name, std::vector<apple::SongPtr> songs,
                                       std::optional<QString> sourceId, QString storefront,
                                       bool composite)>
        playlistShareUrl;
    // The product's web origin and its brand label (share texts).
    QString webOrigin;
    QString brandLabel;
    // The emulator and test environments show the output-route button as an
    // antenna that closes the page.
    bool testEnvironment = false;
    std::function<void()> closeRoute;
    // The toolbars' shared-listening button; a disabled stand-in without it.
    SharePlaybackFactory makeSharePlayback;
    // The window's setting "isRotated".
    std::function<bool()> isRotated;
    // The position slider follows a newly bound bloc.
    std::function<void(playback::CurrentPlayBloc &bloc)> followSlider;
    // The header's position slider and output volume row.
    std::function<QWidget *(QWidget *parent)> makeSlider;
    std::function<QWidget *(QWidget *parent)> makeVolume;
    // The toolbars' add-to-library button.
    LibrarySongDeps library;
    // The rating hint and the review prompt after a song rating.
    RatingFeedback ratingFeedback;
};

// The route "currentPlay": the song of the selected playback device, large,
// over its own blurred artwork, with the controls and the queue; every
// action goes to that device's bloc or becomes a navigation.
class CurrentPlayPage final : public QWidget {
    Q_OBJECT
public:
    CurrentPlayPage(ui::UiContext ui, CurrentPlayPageDeps deps, QWidget *parent = nullptr);
    ~CurrentPlayPage() override;

    [[nodiscard]] CurrentScreen *screen() const { return screen_; }
    [[nodiscard]] playback::CurrentPlayBloc *boundBloc() const { return bloc_.get(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isWideToolbar() const { return wideToolbar_; }
    [[nodiscard]] LibrarySong *librarySong() const { return librarySong_; }
    // The title's tap: the queue's source.
    void openSource();
    [[nodiscard]] const QImage &backdrop() const { return backdrop_; }
    // How much of the backdrop the surface-coloured veil hides: the Part's
    // 60 %, or more where the page's texts would not read at 4.5:1 over the
    // backdrop's darkest (light theme) or lightest (dark theme) tone.
    [[nodiscard]] double veilOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void bind();
    void buildToolbar();
    void onState(const playback::CurrentPlayState &state);
    void refreshBackdrop(const std::optional<QString> &urlTemplate,
                         const std::optional<QColor> &color);
    QCoro::Task<void> loadBackdropAsync(QString url);
    [[nodiscard]] std::shared_ptr<playback::CurrentPlayBloc> activeBloc() const;
    [[nodiscard]] bool remoteControl() const;

    ui::UiContext ui_;
    CurrentPlayPageDeps deps_;
    std::shared_ptr<playback::CurrentPlayBloc> bloc_;
    std::unique_ptr<QObject> blocContext_;
    std::unique_ptr<components::song::SongCardHost> host_;
    std::unique_ptr<components::play_buttons::PlayButtonSource> playSource_;
    QVBoxLayout *column_ = nullptr;
    QWidget *toolbar_ = nullptr;
    QLabel *title_ = nullptr;
    QWidget *sharedIndicator_ = nullptr;
    QWidget *sharedSpacer_ = nullptr;
    CurrentPlayShareMenu *shareMenu_ = nullptr;
    LibrarySong *librarySong_ = nullptr;
    CurrentScreen *screen_ = nullptr;
    bool wideToolbar_ = false;
    bool toolbarBuilt_ = false;
    bool rotateShown_ = false;
    QString shownTitle_;
    // The backdrop: the artwork blurred from a small picture.
    QImage backdrop_;
    std::optional<QString> backdropUrl_;
    std::optional<QColor> backdropColor_;
    quint64 backdropGeneration_ = 0;
    // The blurred picture's darkest and lightest pixels.
    std::vector<QColor> backdropTones_;
};

} // namespace lirva::app::screens::now_playing
