#pragma once

#include "app/apple/common/resource_json.h"

#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

namespace lirva::app::apple {

struct RatingAttributes {
    std::optional<qint64> value;

    [[nodiscard]] static RatingAttributes fromJson(const Json &map);
    [[nodiscard]] Json toJson() const;
    bool operator==(const RatingAttributes &) const = default;
};

// One personal rating kept by the music service for a catalogue id.
struct RatingData {
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> href;
    // Not in the service's JSON: the ISRC key, attached when the entry is stored.
    std::optional<QString> isrc;
    std::optional<RatingAttributes> attributes;

    // "attributes", when present, must be an object (ResourceReadError).
    [[nodiscard]] static RatingData fromJson(const Json &map);
    [[nodiscard]] Json toJson() const;
    bool operator==(const RatingData &) const = default;
};

// The body of the service's rating reads and writes.
struct RatingResponse {
    std::optional<std::vector<RatingData>> data;

    // None for null; "data" absent or null gives no list, otherwise it must
    // be a list of objects (ResourceReadError).
    [[nodiscard]] static std::optional<RatingResponse> fromMap(const Json &map);
    // Throws std::logic_error without data.
    [[nodiscard]] Json toJson() const;
    bool operator==(const RatingResponse &) const = default;
};

struct RatingRequestAttributes {
    qint64 value = 0;

    [[nodiscard]] Json toMap() const;
    [[nodiscard]] std::string toJson() const;
};

// The body of a rating write (type "ratings").
struct RatingRequest {
    RatingRequestAttributes attributes;
    QString type = QStringLiteral("ratings");

    [[nodiscard]] Json toMap() const;
    [[nodiscard]] std::string toJson() const;
};

} // namespace lirva::app::apple
