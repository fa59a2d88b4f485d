#pragma once

#include <QtCore/QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace lirva::app::shared_playback {
struct PlaybackSnapshot;
}

namespace lirva::app::share_link {

// Positions and times in a snapshot or a command come from the server or a
// peer and are not trusted: a hostile value (INT64_MIN, 1e300, a NaN) must
// give a sane answer, never signed overflow. These work in double and clamp
// before anything returns to an integer.

// How far to extrapolate a playing snapshot: at most one minute.
inline constexpr double kMaxExtrapolationMs = 60'000.0;
// The longest seek a command may ask for: a day.
inline constexpr double kMaxSeekMs = 86'400'000.0;

// The time since `atServerTimeMs`, within [0, one minute].
[[nodiscard]] double elapsedSinceServerTimeMs(qint64 serverNowMs, qint64 atServerTimeMs);
// A playback rate to extrapolate with: the given one when it is a finite
// number in [0, 4], otherwise normal speed.
[[nodiscard]] double sanePlaybackRate(double rate);
// Where a snapshot's player stands now: its position plus, while it plays,
// the time since then at its rate.
[[nodiscard]] double extrapolatedPositionMs(const shared_playback::PlaybackSnapshot &snapshot,
                                            qint64 serverNowMs);
// Whole milliseconds of `ms`: 0 for a non-finite value, clamped to ±2^53.
[[nodiscard]] qint64 boundedMs(double ms);
// The target of a seek payload's "positionMs": none unless it is a finite
// number from 0 to a day.
[[nodiscard]] std::optional<qint64> seekTargetMs(const nlohmann::ordered_json &payload);

} // namespace lirva::app::share_link
