#pragma once

#include <QtCore/QString>

namespace lirva::app::services::common {

// Records what the user plays as recently played: a song when it starts
// playing, the album or playlist a queue was started from. Nobody waits for
// a record; a failure is logged where it happens and never reaches the
// caller. The playback services and current play take it from the
// container when it is registered.
class RecentPlays {
public:
    virtual ~RecentPlays() = default;

    // The catalogue id of a song that started playing.
    virtual void song(const QString &catalogId) = 0;
    virtual void album(const QString &albumId) = 0;
    virtual void playlist(const QString &playlistId) = 0;
};

} // namespace lirva::app::services::common
