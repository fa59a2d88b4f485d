#pragma once

#include "tests/support/audio_clips/tone_clip.h"
#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace lirva::test {

// The music service's preview clips: every catalogue song has one at
// "/previews/<song id>" of the music host, a tone whose pitch follows the id
// (one of kTones, so that two songs next to each other usually differ),
// as long as the service's own previews unless a test chooses a shorter
// length. The clips are made at run time, AAC in MP4 where GStreamer's
// encoder is installed and WAV otherwise, once per process for each tone and
// length, and served with byte ranges so that a player can seek in them.
class FakePreviews {
public:
    // The music service's previews last about 30 seconds.
    static constexpr int kDefaultClipMs = 30'000;
    static constexpr int kTones = 8;

    explicit FakePreviews(int clipMs = kDefaultClipMs);
    FakePreviews(const FakePreviews &) = delete;
    FakePreviews &operator=(const FakePreviews &) = delete;

    // The length of the clips served from now on (at least a tenth of a
    // second): a test that wants a clip to end soon chooses a short one.
    void setClipMs(int clipMs);
    [[nodiscard]] int clipMs() const { return m_clipMs; }

    // Starts making every tone's clip on workers; a request waits only for
    // its own (and makes it itself if this was never called).
    void prepare();

    // The answer to a GET of "/previews/<id>" (`parts` the path's
    // segments), honouring a "Range: bytes=a-b" header; none for any other
    // path.
    [[nodiscard]] std::optional<FakeHttpReply> answer(const FakeHttpRequest &request,
                                                      const QStringList &parts);

    // Gives every song resource in `value` ({"type": "songs", "attributes":
    // {…}}) that has no "previews" one preview at `base` + "/previews/<id>".
    static void addTo(nlohmann::ordered_json &value, const QString &base);

    // The clip a song id gets.
    [[nodiscard]] const ToneClip &clipFor(const QString &songId);

private:
    int m_clipMs = kDefaultClipMs;
};

} // namespace lirva::test
