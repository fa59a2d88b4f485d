#pragma once

#include "app/apple/album/album_lists.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/station/station.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace lirva::app::apple {

struct RecommendationTitle {
    std::optional<QString> stringForDisplay;
    bool operator==(const RecommendationTitle &) const = default;
};

struct RecommendationAttributes {
    std::optional<bool> isGroupRecommendation;
    std::optional<QString> nextUpdateDate;
    std::optional<QString> reason;
    QStringList resourceTypes;
    std::optional<RecommendationTitle> title;

    [[nodiscard]] static RecommendationAttributes fromMap(const Json &map);
    bool operator==(const RecommendationAttributes &) const = default;
};

// One recommended resource: a playlist, an album or a station.
using RecommendedResource = std::variant<Playlist, Album, Station>;

// The recommended resources; other kinds are dropped.
struct RecommendationRelationship : Relationship {
    std::vector<RecommendedResource> data;

    [[nodiscard]] static RecommendationRelationship fromMap(const Json &map,
                                                            const ReadContext &context);
    [[nodiscard]] Json toJson() const;
    bool operator==(const RecommendationRelationship &other) const {
        return sameRelationship(other);
    }
};

struct RecommendationRootMeta {
    // "OnboardingRequired" while the user has not finished the service's onboarding.
    std::optional<QString> account;

    // Keeps "account" when it is null.
    [[nodiscard]] Json toMap() const;
    bool operator==(const RecommendationRootMeta &) const = default;
};

class RecommendationRelationships;

class Recommendation final : public Resource {
public:
    std::optional<RecommendationAttributes> attributes;
    std::shared_ptr<const RecommendationRelationships> relationships;

    // None for null; an absent id reads as the text "null". Attributes or
    // relationships that are no object are logged and left out.
    [[nodiscard]] static std::optional<Recommendation> fromMap(const Json &map,
                                                               const ReadContext &context);
    [[nodiscard]] Json toMap() const override;
    [[nodiscard]] QString toString() const;
    bool operator==(const Recommendation &other) const;
};

struct RecommendationResponse : ResponseRoot {
    std::optional<std::vector<Recommendation>> data;
    std::optional<RecommendationRootMeta> meta;

    [[nodiscard]] static std::optional<RecommendationResponse> fromMap(const Json &map,
                                                                       const ReadContext &context);
    bool operator==(const RecommendationResponse &other) const {
        return href == other.href && next == other.next && data == other.data &&
               errors == other.errors;
    }
};

class RecommendationRelationships {
public:
    std::optional<RecommendationRelationship> contents;
    // The nested recommendations of a group.
    std::optional<RecommendationResponse> recommendations;

    [[nodiscard]] static RecommendationRelationships fromMap(const Json &map,
                                                             const ReadContext &context);
    bool operator==(const RecommendationRelationships &) const = default;
};

} // namespace lirva::app::apple
