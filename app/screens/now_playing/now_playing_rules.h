#pragma once

#include "app/playback/current_play_model.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::playback {
struct CurrentPlayViewModel;
}

namespace lirva::app::screens::now_playing {

// The now-playing screen's three arrangements of header and queue.
enum class CurrentPlayLayout {
    // Player and queue side by side (at least 980 × 620).
    wide,
    // A phone-sized window turned sideways: header and queue in a row.
    legacyLandscape,
    // One scrolling column: header, then the queue.
    single,
};

// The arrangement for the space the screen gets (`screen`) in a window of
// `window`.
[[nodiscard]] CurrentPlayLayout currentPlayLayoutFor(QSize screen, QSize window);
// In the single layout the header lies on its side from this width on, and
// is then exactly as high as the screen.
[[nodiscard]] bool currentPlaySingleHeaderLandscape(int screenWidth);

// The artwork's edge in the header: 0.75 of the width in portrait; lying on
// its side (w − 104) × 0.72 but at least 180, further held to 0.68 of the
// width and, with a bounded height, to that height less the rows under it
// (448 with the session status row, else 368; at least 180).
[[nodiscard]] int currentPlayArtworkEdge(int width, std::optional<int> height, bool landscape,
                                         bool showStatus);

// The queue indexes shown under the header. A station shows its history,
// newest first, without the song that plays; any other queue is a ring:
// the songs after the current one, then those before it.
[[nodiscard]] std::vector<int>
currentPlayQueueDisplayIndexes(const playback::CurrentPlayModel *model, bool station);

// The queue a tapped row starts: the queue as it is; during a station on a
// device that only steers, the station queue moved to that song; during a
// station otherwise, that song alone.
[[nodiscard]] playback::CurrentPlayModel
currentPlaySelectionModel(const playback::CurrentPlayViewModel &viewModel,
                          const apple::SongPtr &song, bool remoteControl);

// The queue header's position "p / n": p is the current index + 1 held to
// 1..n; both 0 without songs.
[[nodiscard]] QString currentPlayQueuePosition(const playback::CurrentPlayModel *model);

// The line under the song's title: the artist, led by the localised
// "Preview" while the player plays the songs' preview clips rather than the
// songs (`previewLabel` · artist, or the label alone without an artist).
[[nodiscard]] QString currentPlayArtistLine(const playback::CurrentPlayViewModel *viewModel,
                                            const QString &artist, const QString &previewLabel);

// Where a tap on the page title leads, from the queue's source id.
struct CurrentPlaySource {
    enum class Kind {
        album,
        playlist,
        search,
        recents,
        liked,
        disliked,
    };
    Kind kind = Kind::album;
    // The album or playlist id.
    QString id;
    // The search query (search only).
    QString query;
    // The queue's name and resources (playlists).
    std::optional<QString> name;
    playback::ResourceList resources;
};

// None without a model, without a source id, or for a source id that leads
// nowhere.
[[nodiscard]] std::optional<CurrentPlaySource>
currentPlaySourceOf(const std::optional<playback::CurrentPlayModel> &model);

} // namespace lirva::app::screens::now_playing
