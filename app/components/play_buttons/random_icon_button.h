#pragma once

#include "app/components/base_icon_button.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace lirva::app::components::play_buttons {

// What the random-playlist action needs of the all-playlists list (the
// user's one list bloc, shared with the all-playlists page, behind its
// lookup filter). The app implements it over that bloc.
class RandomPlaylistSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the list has loaded at all.
    [[nodiscard]] virtual bool hasData() const = 0;
    // Starts loading the list (not awaited).
    virtual void load() = 0;
    // How many playlists the filter leaves visible; 0 when none are known.
    [[nodiscard]] virtual int visibleCount() const = 0;
    // Opens one of the visible playlists, picked uniformly at random, in
    // random mode (and logs "pl_random").
    virtual void openRandom() = 0;

signals:
    // The list, the filter or the playing state changed.
    void changed();
};

// The "Random" action of the app bar and the playlist page: a magic wand
// that opens a random visible playlist. Shows nothing while the filter
// leaves no playlist.
class RandomIconButton final : public QWidget {
    Q_OBJECT

public:
    RandomIconButton(ui::UiContext ui, RandomPlaylistSource *source, bool onDark,
                     QWidget *parent = nullptr);

    [[nodiscard]] BaseIconButton *button() const { return button_; }

private:
    void refresh();

    QPointer<RandomPlaylistSource> source_;
    BaseIconButton *button_;
};

} // namespace lirva::app::components::play_buttons
