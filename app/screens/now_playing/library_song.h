#pragma once

#include "app/apple/song/song.h"
#include "app/ui/ui_context.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components {
class BaseIconButton;
}

namespace lirva::app::catalogue {
class SongStore;
struct NativeSong;
} // namespace lirva::app::catalogue

namespace lirva::app::screens::now_playing {

// What the add-to-library button needs of the song provider and its store.
// An empty hook does nothing.
struct LibrarySongDeps {
    // The ids of the user's library songs; the first read starts loading it.
    // None while it was never loaded.
    std::function<const std::optional<QHash<QString, catalogue::NativeSong>> &()> library;
    // Adds a song to the library (not awaited; a failure reaches the app's guard).
    std::function<void(const QString &id)> add;
    // Publishes every id newly added to the library.
    catalogue::SongStore *store = nullptr;
};

// The current song's place in the user's library, in the now-playing
// toolbars: a check mark when the library holds it, else a plus that adds
// it. Nothing shows while the library is unknown or empty, and nothing
// while an add is on its way: the check mark follows once the store
// announces the song's id.
class LibrarySong final : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        hidden,
        add,
        added
    };

    LibrarySong(ui::UiContext ui, LibrarySongDeps deps, QWidget *parent = nullptr);

    // `song` may be null.
    void render(apple::SongPtr song);
    // The plus's tap.
    void add();

    [[nodiscard]] Look look() const { return look_; }
    [[nodiscard]] bool isPending() const { return pending_; }
    [[nodiscard]] components::BaseIconButton *button() const { return button_; }

private:
    void refresh();
    void applyTheme();

    ui::UiContext ui_;
    LibrarySongDeps deps_;
    apple::SongPtr song_;
    bool pending_ = false;
    Look look_ = Look::hidden;
    components::BaseIconButton *button_ = nullptr;
};

} // namespace lirva::app::screens::now_playing
