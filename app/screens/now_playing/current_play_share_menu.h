#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QMenu;

namespace lirva::app::components {
class BaseIconButton;
}

namespace lirva::app::screens::now_playing {

enum class CurrentPlayShareAction {
    song,
    playlist,
};

// The page's share slot: a share button whose menu shares the current song
// or the whole queue. Shown only while the queue has songs.
class CurrentPlayShareMenu final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The link of the song, and the subject that goes with it.
        std::function<void(const apple::SongPtr &song, QWidget *anchor)> shareSong;
        std::function<void(const playback::CurrentPlayModel &queue, QWidget *anchor)> sharePlaylist;
    };
    CurrentPlayShareMenu(ui::UiContext ui, Hooks hooks, QWidget *parent = nullptr);

    void render(const std::optional<playback::CurrentPlayViewModel> &viewModel);
    // The menu as it would open now.
    [[nodiscard]] QMenu *buildMenu();
    void choose(CurrentPlayShareAction action);
    // The current song has a name and an ISRC key.
    [[nodiscard]] static bool canShareSong(const apple::SongPtr &song);

private:
    ui::UiContext ui_;
    Hooks hooks_;
    components::BaseIconButton *button_ = nullptr;
    std::optional<playback::CurrentPlayModel> queue_;
};

} // namespace lirva::app::screens::now_playing
