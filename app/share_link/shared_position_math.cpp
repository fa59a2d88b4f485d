/*
 * Works out where a snapshot's player stands now and reads the target of a seek command, in double
 * arithmetic. The extrapolation joins the two guards, the clamped elapsed time and the checked
 * rate, and its result stays a double; boundedMs is the way back to whole milliseconds.
 */
#include "app/share_link/shared_position_math.h"

#include "app/shared_playback/shared_playback_models.h"

#include <algorithm>
#include <cmath>

namespace lirva::app::share_link {

namespace {

// Up to this size a double holds whole numbers exactly, and it lies well inside qint64, so
// rounding a clamped value cannot overflow.
constexpr double kSharedPositionMaxExactMs = 9'007'199'254'740'992.0; // 2^53
constexpr double kSharedPositionMaxRate = 4.0;

} // namespace

double elapsedSinceServerTimeMs(qint64 serverNowMs, qint64 atServerTimeMs) {
    // Both sides become double before the subtraction, because the integer difference could
    // overflow. Now 5000 against 8000 gives -3000, clamped to 0; now 100000 against 10000 gives
    // 90000, clamped to 60000.
    return std::clamp(double(serverNowMs) - double(atServerTimeMs), 0.0, kMaxExtrapolationMs);
}

double sanePlaybackRate(double rate) {
    // NaN fails both range comparisons, so without the finite test it would be returned as a rate.
    if (!std::isfinite(rate) || rate < 0.0 || rate > kSharedPositionMaxRate) {
        return 1.0;
    }
    return rate;
}

double extrapolatedPositionMs(const shared_playback::PlaybackSnapshot &snapshot,
                              qint64 serverNowMs) {
    double position = double(snapshot.positionMs);
    if (snapshot.playerState == u"play") {
        // Position 10000, 2000 ms ago at rate 1.5, gives 13000.
        position += elapsedSinceServerTimeMs(serverNowMs, snapshot.positionAtServerTimeMs) *
                    sanePlaybackRate(snapshot.playbackRate);
    }
    return position;
}

qint64 boundedMs(double ms) {
    if (!std::isfinite(ms)) {
        return 0;
    }
    return qint64(
        std::llround(std::clamp(ms, -kSharedPositionMaxExactMs, kSharedPositionMaxExactMs)));
}

std::optional<qint64> seekTargetMs(const nlohmann::ordered_json &payload) {
    const auto found = payload.find("positionMs");
    if (found == payload.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double value = found->get<double>();
    // Out of range is refused, not clamped: 86400001 gives none, while 1500.5 rounds to 1501.
    if (!std::isfinite(value) || value < 0.0 || value > kMaxSeekMs) {
        return std::nullopt;
    }
    return qint64(std::llround(value));
}

} // namespace lirva::app::share_link
