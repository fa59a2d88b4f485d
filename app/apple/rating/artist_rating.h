#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lirva::app::apple {

// A stored artist rating document or legacy cache is not in the expected form.
class ArtistRatingFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One artist's rating: 1 like, -1 dislike.
struct ArtistRating {
    QString id;
    std::optional<qint64> rating;
    std::optional<QString> storeFront;

    // A missing id reads as "null"; a missing storefront as `fallbackStoreFront`.
    [[nodiscard]] static ArtistRating fromJson(const nlohmann::ordered_json &map,
                                               const QString &fallbackStoreFront);
    // {"id", "rating", "storeFront"}; nulls written as null.
    [[nodiscard]] nlohmann::ordered_json toState(const QString &fallbackStoreFront) const;
    bool operator==(const ArtistRating &) const = default;
};

// One local change, identified for the backend by its operation id. An
// "add" carries the new rating, a "remove" the rating removed.
struct ArtistRatingChange {
    QString operationId;
    QString artistId;
    QString action;
    int rating = 0;
    QString storeFront;

    // Throws ArtistRatingFormatError "Invalid cached artist rating change".
    [[nodiscard]] static ArtistRatingChange fromJson(const nlohmann::ordered_json &map);
    [[nodiscard]] nlohmann::ordered_json toJson() const;
    bool operator==(const ArtistRatingChange &) const = default;
};

// The ratings of the older cache format ("data", replaced by "results").
struct LegacyArtistRatingCache {
    std::optional<std::vector<ArtistRating>> list;

    [[nodiscard]] static LegacyArtistRatingCache fromJson(const nlohmann::ordered_json &map,
                                                          const QString &fallbackStoreFront);
};

} // namespace lirva::app::apple
