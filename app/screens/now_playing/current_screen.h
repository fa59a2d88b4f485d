#pragma once

#include "app/playback/apple_music_storefront_recovery.h"
#include "app/playback/current_play_view_model.h"
#include "app/screens/now_playing/apple_music_storefront_error.h"
#include "app/screens/now_playing/header_current.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components::song {
class SongCardHost;
}
namespace lirva::app::components::images {
class ImageLoader;
}
namespace lirva::app::components::play_buttons {
class PlayButtonSource;
}

namespace lirva::app::screens::now_playing {

// What the now-playing screen is made with. The songs, store and host
// outlive the screen.
struct CurrentScreenDeps {
    catalogue::SongAccess *songs = nullptr;
    catalogue::SongStore *songStore = nullptr;
    components::song::SongCardHost *host = nullptr;
    components::play_buttons::PlayButtonSource *playSource = nullptr;
    components::images::ImageLoader *imageLoader = nullptr;
    HeaderActions actions;
    // A tapped queue row: the song (the screen builds the selection queue).
    std::function<void(const apple::SongPtr &song)> playFromQueue;
    // The storefront diagnosis of an error; none for any other error.
    std::function<std::optional<playback::AppleMusicStorefrontRecovery>(const std::exception_ptr &)>
        diagnose;
    // The storefront card may retry (a view model with a current song, on
    // a device that is not only steered).
    std::function<bool()> canRetryNativePlayback;
    std::function<void()> retryNativePlayback;
    // The generic error's retry: the host's now-playing item again.
    std::function<void()> refreshNative;
    ExternalUrlOpener openUrl;
    // The shared session and the queue context now.
    std::function<HeaderSession()> session;
    std::function<QueueContext()> queueContext;
    // The window's setting "isRotated": the legacy landscape header on the right.
    std::function<bool()> isRotated;
};

// The now-playing screen: the empty view, the error views, or the header and
// the queue in the layout the space allows. It draws from the bound bloc's
// state only, and a state that shows the same as the last one redraws
// nothing.
class CurrentScreen final : public QWidget {
    Q_OBJECT
public:
    CurrentScreen(ui::UiContext ui, CurrentScreenDeps deps, QWidget *parent = nullptr);
    ~CurrentScreen() override;

    void render(const playback::CurrentPlayState &state);
    // Re-reads the shared session and redraws what depends on it.
    void refreshSession();

    [[nodiscard]] CurrentPlayLayout currentLayout() const { return layout_; }
    // What is shown: "empty", "error", "storefront", "header" (loading
    // without data) or "data".
    [[nodiscard]] QString shownView() const { return shown_; }
    [[nodiscard]] int renderCount() const { return renders_; }
    [[nodiscard]] HeaderCurrent *header() const { return header_; }
    [[nodiscard]] CurrentPlayQueueList *queueList() const { return list_; }
    [[nodiscard]] CurrentPlayQueueHeader *queueHeader() const;
    [[nodiscard]] AppleMusicStorefrontError *storefrontError() const { return storefront_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Shown {
        QString view;
        std::optional<playback::CurrentPlayViewModel> data;
        std::exception_ptr error;
        HeaderSession session;
        bool operator==(const Shown &other) const {
            return view == other.view && data == other.data && error == other.error &&
                   session == other.session;
        }
    };

    void setupViews();
    void setupContent();
    // The tall queue of the narrow layouts in one scroll: the header first
    // when `withHeader`, then the queue's header and its songs.
    [[nodiscard]] QScrollArea *tallQueue(QWidget *parent, bool withHeader);
    void arrange();
    void showData(const std::optional<playback::CurrentPlayViewModel> &data, bool headerOnly);
    void showError(const std::exception_ptr &error);

    ui::UiContext ui_;
    CurrentScreenDeps deps_;
    QStackedWidget *stack_ = nullptr;
    QLabel *empty_ = nullptr;
    QWidget *errorHost_ = nullptr;
    QWidget *errorView_ = nullptr;
    AppleMusicStorefrontError *storefront_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *contentLayout_ = nullptr;
    QWidget *arrangement_ = nullptr;
    HeaderCurrent *header_ = nullptr;
    HeaderCurrent *wideHeader_ = nullptr;
    CurrentPlayQueueHeader *narrowQueueHeader_ = nullptr;
    CurrentPlayQueueHeader *wideQueueHeader_ = nullptr;
    CurrentPlayQueueList *list_ = nullptr;
    CurrentPlayLayout layout_ = CurrentPlayLayout::single;
    std::optional<CurrentPlayLayout> arranged_;
    bool rotatedArranged_ = false;
    std::optional<Shown> shownState_;
    QString shown_;
    int renders_ = 0;
    bool headerOnly_ = false;
};

} // namespace lirva::app::screens::now_playing
