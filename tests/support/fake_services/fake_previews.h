#pragma once

#include "tests/support/audio_clips/tone_clip.h"
#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <future>
#include <optional>

namespace lirva::test {

// The music service's preview clips: every catalogue song has one at
// "/previews/<song id>" of the music host, a few seconds of a tone whose
// pitch follows the id (one of kTones, so that two songs next to each other
// usually differ). The clips are made at run time, AAC in MP4 where
// GStreamer's encoder is installed and WAV otherwise, and served with byte
// ranges so that a player can seek in them.
class FakePreviews {
public:
    static constexpr int kClipMs = 5'000;
    static constexpr int kTones = 8;

    FakePreviews() = default;
    ~FakePreviews();
    FakePreviews(const FakePreviews &) = delete;
    FakePreviews &operator=(const FakePreviews &) = delete;

    // Starts making the clips on a worker; the first request waits for them
    // if they are not done by then (and makes them itself if this was never
    // called).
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
    std::future<QList<ToneClip>> m_making;
    std::optional<QList<ToneClip>> m_clips;
};

} // namespace lirva::test
