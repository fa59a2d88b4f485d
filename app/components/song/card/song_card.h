#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/song_bloc.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace lirva::app::components {
class AppleInteractiveSurface;
class SlidableWrapper;
} // namespace lirva::app::components

namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::components::song {

class SongCardHost;

// Where a list scrolls to bring a song into view: the screen height over
// 2.5, and one card's height.
struct Scroll2Song {
    double screenOffset = 0;
    double cardHeight = 0;
};

// What every card is built with; all of it outlives the card.
struct SongCardDeps {
    catalogue::SongAccess &songProvider;
    SongCardHost &host;
    // A new bloc for the card's song (the song registration's factory).
    std::function<std::unique_ptr<catalogue::SongBloc>(apple::SongPtr)> makeBloc;
};

struct SongCardOptions {
    // Plays the list from the tapped song (the screen hands its list and the
    // song to the playback port).
    std::function<void(const apple::SongPtr &)> play{};
    // A single tap's extra step.
    std::function<void()> moveFunction{};
    // How many songs of the list share this song's ISRC.
    int duplicateCount = 1;
    // A row of the current queue.
    bool fromCurrent = false;
    // A row of already played songs.
    bool isHistory = false;
};

// The one row through which song lists show a song and start its playback:
// artwork with its marks, the texts, the filter and rating marks. A click
// plays the song, a double click plays it and opens now playing, a swipe
// rates the song or its artist. Its own song bloc keeps it current.
class SongCard final : public QWidget {
    Q_OBJECT

public:
    SongCard(ui::UiContext ui, SongCardDeps deps, apple::SongPtr song, SongCardOptions options = {},
             QWidget *parent = nullptr);
    ~SongCard() override;

    [[nodiscard]] static QColor getColor(std::optional<qint64> rating,
                                         const ui::theme::CustomTheme &theme);
    [[nodiscard]] static Scroll2Song scroll2Song(double screenHeight, double cardHeight);

    [[nodiscard]] catalogue::SongBloc *bloc() const { return bloc_.get(); }
    [[nodiscard]] bool showsSkeleton() const;
    [[nodiscard]] SlidableWrapper *slidable() const { return slidable_; }
    [[nodiscard]] AppleInteractiveSurface *tapArea() const { return tapArea_; }

    // The swipe's love and dislike actions.
    void loveTap();
    void dislikeTap();

private:
    void render();
    void buildFrame();
    void play(bool doubleTap, bool move);
    [[nodiscard]] apple::SongPtr shownSong() const;

    ui::UiContext ui_;
    SongCardDeps deps_;
    SongCardOptions options_;
    std::unique_ptr<catalogue::SongBloc> bloc_;
    QWidget *skeleton_ = nullptr;
    QWidget *frame_ = nullptr;
    SlidableWrapper *slidable_ = nullptr;
    AppleInteractiveSurface *tapArea_ = nullptr;
    QWidget *bodyHolder_ = nullptr;
    QWidget *body_ = nullptr;
    // A click waits this long for a second one before it plays.
    utils::Timer singleTap_;
};

} // namespace lirva::app::components::song
