#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace lirva::app::catalogue {
class SongAccess;
class SongStore;
} // namespace lirva::app::catalogue
namespace lirva::app::components {
class AppleInteractiveSurface;
class LirvaIcon;
class KitButton;
namespace song {
class SongCardHost;
class SongListModel;
class SongListView;
} // namespace song
namespace onboarding {
class BusyIndicator;
}
} // namespace lirva::app::components
namespace lirva::app::playback {
class CurrentPlayBloc;
}

namespace lirva::app::screens::now_playing {

// What the queue views read of the bound bloc beyond its view model.
struct QueueContext {
    // The bloc's manager steers a device other than this one.
    bool remoteControl = false;
    // Why a station may not play here (none: it may).
    std::optional<QString> stationRestriction;
    // A listener of a shared session cannot pause a station's search.
    bool canPauseSearch = true;
};

// The toggle of endless play (similar music after the queue): a labelled
// text button or an icon. On while a station plays, then not tappable.
class InfinitePlaybackButton final : public QWidget {
    Q_OBJECT
public:
    InfinitePlaybackButton(ui::UiContext ui, bool labelled, std::function<void()> onToggle,
                           QWidget *parent = nullptr);
    // `viewModel` may be null (no data yet).
    void render(const playback::CurrentPlayViewModel *viewModel, const QueueContext &context);
    [[nodiscard]] bool isOn() const { return on_; }
    [[nodiscard]] bool isTappable() const { return enabled_; }
    [[nodiscard]] QString tooltipText() const;

private:
    void applyTheme();

    ui::UiContext ui_;
    bool labelled_;
    std::function<void()> onToggle_;
    components::AppleInteractiveSurface *surface_ = nullptr;
    components::LirvaIcon *glyph_ = nullptr;
    QLabel *label_ = nullptr;
    bool on_ = false;
    bool enabled_ = false;
};

// One row over the queue: what it holds and how far along it is; during a
// station, its history and how many songs that holds.
class CurrentPlayQueueHeader final : public QWidget {
    Q_OBJECT
public:
    CurrentPlayQueueHeader(ui::UiContext ui, bool wide, std::function<void()> onToggleInfinite,
                           QWidget *parent = nullptr);
    void render(const playback::CurrentPlayViewModel &viewModel, int displayCount,
                const QueueContext &context);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString count() const;

private:
    void applyTheme();

    ui::UiContext ui_;
    components::LirvaIcon *glyph_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *count_ = nullptr;
    InfinitePlaybackButton *infinite_ = nullptr;
};

// Over the artwork while a station looks for a song the user does not know:
// searching or paused, how many familiar songs it skipped, and pause/play.
class StationSongSearchPanel final : public QWidget {
    Q_OBJECT
public:
    StationSongSearchPanel(ui::UiContext ui, std::function<void(bool play)> onPress,
                           QWidget *parent = nullptr);
    void render(const playback::CurrentPlayViewModel &viewModel, bool canPress);
    [[nodiscard]] bool isPaused() const { return paused_; }

private:
    ui::UiContext ui_;
    std::function<void(bool play)> onPress_;
    components::LirvaIcon *pauseGlyph_ = nullptr;
    components::onboarding::BusyIndicator *spinner_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *skipped_ = nullptr;
    components::KitButton *button_ = nullptr;
    bool paused_ = false;
};

// The queue rows: the kit's song list, so a queue of any length costs the
// rows in view. It shows the display indexes of the queue; a tap starts the
// selection queue from that song on the bound bloc.
class CurrentPlayQueueList final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        catalogue::SongAccess &songs;
        catalogue::SongStore &songStore;
        components::song::SongCardHost &host;
    };
    CurrentPlayQueueList(ui::UiContext ui, Deps deps,
                         std::function<void(const apple::SongPtr &song)> onPlay,
                         QWidget *parent = nullptr);
    ~CurrentPlayQueueList() override;

    // Shows the rows of `viewModel`; the same queue and display shows again
    // nothing new.
    void render(const playback::CurrentPlayViewModel &viewModel);
    // Inside another scroller: as tall as all its rows, scrolled by that one.
    void setTall(bool tall);
    [[nodiscard]] bool isTall() const { return tall_; }
    [[nodiscard]] const std::vector<int> &displayIndexes() const { return indexes_; }
    [[nodiscard]] components::song::SongListModel &songModel() const;
    [[nodiscard]] components::song::SongListView &list() const { return *list_; }
    [[nodiscard]] int rowHeight() const;
    [[nodiscard]] QSize sizeHint() const override;

private:
    void refreshHeight();

    components::song::SongListView *list_ = nullptr;
    std::vector<int> indexes_;
    // What the rows were built from: the same songs in the same order show
    // nothing new.
    std::shared_ptr<const std::vector<apple::SongPtr>> shownSongs_;
    bool shownHistory_ = false;
    bool tall_ = false;
};

} // namespace lirva::app::screens::now_playing
