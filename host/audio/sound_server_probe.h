#pragma once

#include <QtCore/QString>

namespace lirva::host::audio {

// Whether the desktop's sound server takes a new client now: a fresh
// connection through libpulse (a PulseAudio server or PipeWire's PulseAudio
// service), made and dropped within `limitMs`. `server` as libpulse takes it;
// empty for the user's default server. Never starts a server. Blocks the
// calling thread for at most the limit: call it off the main thread.
[[nodiscard]] bool soundServerAnswers(const QString &server, qint64 limitMs);

} // namespace lirva::host::audio
