#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace lirva::app::apple {

// One backend rating row: the personal rating of one recording.
struct RatingSong {
    std::optional<QString> isrc;
    std::optional<QString> storeFront;
    std::optional<int> rating;

    [[nodiscard]] nlohmann::ordered_json toJson() const;
    bool operator==(const RatingSong &) const = default;
};

// The body of the backend's "songs/rating/add".
struct RatingResponseDto {
    std::vector<RatingSong> data;

    [[nodiscard]] nlohmann::ordered_json toJson() const;
};

// Where the rating rows go: the product backend.
class SongRatingBackend {
public:
    virtual ~SongRatingBackend() = default;
    // True only when the backend accepted the rows.
    [[nodiscard]] virtual QCoro::Task<bool> addRatingSongs(RatingResponseDto body) = 0;
};

} // namespace lirva::app::apple
