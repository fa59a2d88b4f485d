#pragma once

#include "app/components/base_icon_button.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components::play_buttons {

// What the add-to-library action needs of the user's library: the library
// playlist store and the copy-to-library provider. The app implements it
// over those two services.
class LibraryPlaylistAccess {
public:
    virtual ~LibraryPlaylistAccess() = default;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    // Starts filling the store (not awaited).
    virtual void fillStore() = 0;
    // Some library playlist's play parameters carry this global id.
    [[nodiscard]] virtual bool containsGlobalId(const QString &globalId) const = 0;
    // Adds the playlist and refreshes the store later (not awaited; a
    // failure reaches the uncaught-error guard).
    virtual void addToLibrary(const QString &globalId) = 0;
    // Calls `changed` each time an add has refreshed the store, while
    // `context` lives: the parent that rebuilds the button listens here.
    virtual void whenRefreshed(QObject *context, std::function<void()> changed) {
        Q_UNUSED(context);
        Q_UNUSED(changed);
    }
};

// "Add to library" in a catalogue playlist's header: a plus that adds the
// playlist, or a check mark once the library holds it. It keeps no
// subscription: `refresh` (the parent's rebuild) reads the store again.
class AddResourceButton final : public QWidget {
    Q_OBJECT

public:
    AddResourceButton(ui::UiContext ui, QString globalId, LibraryPlaylistAccess &library,
                      QWidget *parent = nullptr);

    void refresh();
    [[nodiscard]] bool isAdded() const { return added_; }
    [[nodiscard]] BaseIconButton *button() const { return button_; }

private:
    ui::UiContext ui_;
    QString globalId_;
    LibraryPlaylistAccess &library_;
    BaseIconButton *button_ = nullptr;
    bool added_ = false;
};

} // namespace lirva::app::components::play_buttons
