#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace lirva::app::apple {
class Resource;
class Song;
} // namespace lirva::app::apple

namespace lirva::app::components {

using ResourceList = std::vector<std::shared_ptr<const apple::Resource>>;

// What playing a group of albums and playlists needs from playback, the
// catalogue and analytics. The app implements it over the play-control
// service, the playlist-detail loading and the analytic service.
class ResourceGroupPlayback {
public:
    virtual ~ResourceGroupPlayback() = default;
    virtual void tapFeedback() {}
    // Stops the player; that stop is not the natural end of the queue.
    [[nodiscard]] virtual QCoro::Task<void> stopAsync() = 0;
    // The songs of every album, then of every playlist, among `resources`.
    [[nodiscard]] virtual QCoro::Task<std::vector<apple::Song>>
    loadCollectionSourcesAsync(ResourceList resources) = 0;
    // Starts a queue named `name` at its first song and opens now playing.
    virtual void playSongs(const QString &name, std::vector<apple::Song> songs,
                           const ResourceList &resources) = 0;
    // The "play_all" analytics event with its "type".
    virtual void logPlayAll(const QString &type) = 0;
};

// Plays `resources` as one queue. Nothing happens for an empty list. When
// `view` is gone before the songs arrive nothing plays, but the action is
// still logged. A failed stop or load ends it at once and is rethrown.
[[nodiscard]] QCoro::Task<void> playResourceGroupAsync(QPointer<QObject> view,
                                                       ResourceGroupPlayback *playback,
                                                       QString name, ResourceList resources,
                                                       QString type);

} // namespace lirva::app::components
