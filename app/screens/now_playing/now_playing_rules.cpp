/*
 * Works out what the now-playing views show from the playback model and the space they get:
 * arrangement, artwork size, queue order, position text, the queue a tap starts and the target of
 * the title. The functions keep no state and change nothing they are given. Those that take a
 * model accept a missing one and answer with an empty, neutral or absent result, so callers need
 * no check of their own.
 */
#include "app/screens/now_playing/now_playing_rules.h"

#include "app/playback/current_play_view_model.h"
#include "utils/x_string.h"

#include <algorithm>

namespace lirva::app::screens::now_playing {

namespace {

constexpr int kWideMinWidth = 980;
constexpr int kWideMinHeight = 620;
constexpr int kMobileBelow = 441;
constexpr int kLandscapeHeaderFrom = 600;
constexpr int kArtworkFloor = 180;

} // namespace

CurrentPlayLayout currentPlayLayoutFor(QSize screen, QSize window) {
    // Wide is judged by the screen's space, the sideways phone by the whole window. A 980 × 619
    // screen is not wide; a 440 × 400 window is legacyLandscape, while 441 × 400 is single.
    if (screen.width() >= kWideMinWidth && screen.height() >= kWideMinHeight) {
        return CurrentPlayLayout::wide;
    }
    if (window.width() < kMobileBelow && window.width() > window.height()) {
        return CurrentPlayLayout::legacyLandscape;
    }
    return CurrentPlayLayout::single;
}

bool currentPlaySingleHeaderLandscape(int screenWidth) {
    return screenWidth >= kLandscapeHeaderFrom;
}

int currentPlayArtworkEdge(int width, std::optional<int> height, bool landscape, bool showStatus) {
    const double w = width;
    if (!landscape) {
        return static_cast<int>(w * 0.75);
    }
    // At width 600 without a height, e is 496 × 0.72 = 357.12 and the cap 408, so the edge is 357.
    // With height 600 and the status row, 600 − 448 = 152 is raised to 180, which wins. The 0.68
    // cap has no floor: width 200 gives 136.
    const double e = std::max<double>((w - 104) * 0.72, kArtworkFloor);
    double v = e;
    if (height) {
        v = std::max<double>(*height - (showStatus ? 448 : 368), kArtworkFloor);
    }
    return static_cast<int>(std::min({e, 0.68 * w, v}));
}

std::vector<int> currentPlayQueueDisplayIndexes(const playback::CurrentPlayModel *model,
                                                bool station) {
    const int n = model && model->songs() ? static_cast<int>(model->songs()->size()) : 0;
    std::vector<int> indexes;
    if (station) {
        const std::optional<int> current = model ? model->current() : std::nullopt;
        indexes.reserve(std::size_t(n));
        // Four songs with index 3 playing give 2, 1, 0; without a current index all four are
        // listed.
        for (int i = n - 1; i >= 0; --i) {
            if (!current || i != *current) {
                indexes.push_back(i);
            }
        }
        return indexes;
    }
    // A single song has nothing after it. Past this check the model is not null, since n was
    // counted from its songs.
    if (n <= 1) {
        return indexes;
    }
    int c = model->current().value_or(0);
    if (c < 0 || c >= n) {
        c = 0;
    }
    indexes.reserve(std::size_t(n - 1));
    // With n = 5 and c = 3 this gives 4, 0, 1, 2; starting at step 1 leaves out the current song.
    for (int step = 1; step < n; ++step) {
        indexes.push_back((c + step) % n);
    }
    return indexes;
}

playback::CurrentPlayModel
currentPlaySelectionModel(const playback::CurrentPlayViewModel &viewModel,
                          const apple::SongPtr &song, bool remoteControl) {
    const auto &model = viewModel.currentPlayModel;
    if (!viewModel.isStationPlayback()) {
        return model ? *model : playback::CurrentPlayModel(std::nullopt);
    }
    if (remoteControl) {
        if (!model) {
            return playback::CurrentPlayModel(std::nullopt);
        }
        if (model->songs()) {
            const auto &songs = *model->songs();
            const auto it = std::find(songs.begin(), songs.end(), song);
            if (it != songs.end()) {
                playback::CurrentPlayModel::Changes changes;
                changes.current = static_cast<int>(it - songs.begin());
                return model->copyWith(std::move(changes));
            }
        }
        // A song that is not in the list leaves the queue and its current index as they are.
        return *model;
    }
    std::optional<QString> name;
    if (song && song->attributes) {
        name = song->attributes->name;
    }
    return playback::CurrentPlayModel(name,
                                      {.current = 0, .songs = std::vector<apple::SongPtr>{song}});
}

QString currentPlayQueuePosition(const playback::CurrentPlayModel *model) {
    const int n = model && model->songs() ? static_cast<int>(model->songs()->size()) : 0;
    if (n == 0) {
        return QStringLiteral("0 / 0");
    }
    // Index 2 of 5 songs reads "3 / 5"; an index of 9 is held to "5 / 5".
    const int p = std::clamp(model->current().value_or(0) + 1, 1, n);
    return QStringLiteral("%1 / %2").arg(p).arg(n);
}

std::optional<CurrentPlaySource>
currentPlaySourceOf(const std::optional<playback::CurrentPlayModel> &model) {
    if (!model || !model->sourceId()) {
        return std::nullopt;
    }
    const QString &id = *model->sourceId();
    CurrentPlaySource source;
    source.id = id;
    source.name = model->name();
    const bool hasResources = model->resources() && !model->resources()->empty();
    // The order decides: an album id wins even when the queue carries resources, and a queue with
    // resources counts as a playlist before its id is compared with the fixed ids below.
    if (utils::XNAppleString::isAlbum(id)) {
        source.kind = CurrentPlaySource::Kind::album;
        return source;
    }
    if (utils::XNAppleString::isPlaylist(id) || hasResources) {
        source.kind = CurrentPlaySource::Kind::playlist;
        if (model->resources()) {
            source.resources = *model->resources();
        }
        return source;
    }
    if (id.startsWith(QLatin1String("searchSong"))) {
        // "searchSong", its "&" separator, then the query.
        source.kind = CurrentPlaySource::Kind::search;
        // "searchSong&abc" gives "abc"; an id that ends before the separator gives an empty query.
        source.query = id.mid(11);
        return source;
    }
    if (id == QLatin1String("/songRecent")) {
        source.kind = CurrentPlaySource::Kind::recents;
        return source;
    }
    if (id == QLatin1String("love")) {
        source.kind = CurrentPlaySource::Kind::liked;
        return source;
    }
    if (id == QLatin1String("dislike")) {
        source.kind = CurrentPlaySource::Kind::disliked;
        return source;
    }
    // A queue with resources has already returned above, so here the list stays empty.
    if (id == QLatin1String("id.resource")) {
        source.kind = CurrentPlaySource::Kind::playlist;
        return source;
    }
    return std::nullopt;
}

QString currentPlayArtistLine(const playback::CurrentPlayViewModel *viewModel,
                              const QString &artist, const QString &previewLabel) {
    const bool preview = viewModel != nullptr && viewModel->nowPlayingItem &&
                         viewModel->nowPlayingItem->isPreview.value_or(false);
    if (!preview) {
        return artist;
    }
    return artist.isEmpty() ? previewLabel : previewLabel + QStringLiteral(" · ") + artist;
}

} // namespace lirva::app::screens::now_playing
