#pragma once

#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace lirva::test {

class FakeSharedSessions;

// The control route through which a journey has the fakes host a shared
// session as another user's computer would:
//
//   POST /__shared/host?link=<short id>&name=<name>&user=<user id>&songs=<ids>
//     that user's host is online and plays the catalogue songs (comma
//     separated ids) from the first, committed on the session's channel;
//     again on the same link, the host moves on to the new songs.
//   POST /__shared/host?link=<short id>&name=<name>&user=<user id>&online=false
//     that user's host is offline: a join is refused.
//
// "mode" (Listen, the default, or Control) is the link's; "ratings" (1, -1
// or 0 for each song, in their order) are the host's own ratings, which the
// link's public history shows. The answer names the session ("sessionId"); a
// missing field, an unknown song or a rating list that does not fit answers
// 400.
class FakeSharedHostControl {
public:
    using Json = nlohmann::ordered_json;
    // A song of the catalogue as the music service answers it, or none.
    using SongLookup = std::function<std::optional<Json>(const QString &catalogId)>;

    FakeSharedHostControl(FakeSharedSessions &sessions, SongLookup songs);

    // The answer to a control request, or none when the request is not one.
    [[nodiscard]] std::optional<FakeHttpReply> handle(const FakeHttpRequest &request);

    // The shared queue item a host sends for a catalogue song: identity,
    // texts and the song's catalogue map as metadata.
    [[nodiscard]] static Json queueItem(const Json &song);

private:
    FakeSharedSessions *m_sessions;
    SongLookup m_songs;
};

} // namespace lirva::test
