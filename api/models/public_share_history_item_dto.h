/*
 * Describes one track of a shared history: its identity, display texts, rating, times and player
 * state. All members are optionals without nested models, so an item can be partly filled.
 * fields() ties them to their keys and marks the two timestamps as UTC.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One track of a link's public view; note the lower-case key "storefront".
struct PublicShareHistoryItemDto {
    std::optional<QString> id;
    std::optional<QString> catalogId;
    std::optional<QString> isrc;
    std::optional<QString> name;
    std::optional<QString> artistName;
    std::optional<QString> artworkUrl;
    std::optional<QString> previewUrl;
    std::optional<QString> storefront;
    std::optional<qint64> durationMs;
    std::optional<qint64> authorRating;
    // A point in time, unlike durationMs and positionMs, which are plain counts of milliseconds.
    std::optional<Timestamp> startedAtUtc;
    std::optional<Timestamp> lastObservedAtUtc;
    std::optional<QString> playerState;
    // Nothing in the struct ties this to durationMs. To show progress, first check that both are
    // set and the duration is not 0: 45000 of 180000 is a quarter.
    std::optional<qint64> positionMs;
    // An engaged false and nullopt both mean the item is not known to be current, but a bare test
    // of the optional accepts the false.
    std::optional<bool> isCurrent;

    LIRVA_API_MODEL(PublicShareHistoryItemDto);
    // The kUtc option belongs to the entry, not to the Timestamp type, so a further UTC time has
    // to pass it again.
    static constexpr auto fields() {
        return std::tuple{
            field("id", &PublicShareHistoryItemDto::id),
            field("catalogId", &PublicShareHistoryItemDto::catalogId),
            field("isrc", &PublicShareHistoryItemDto::isrc),
            field("name", &PublicShareHistoryItemDto::name),
            field("artistName", &PublicShareHistoryItemDto::artistName),
            field("artworkUrl", &PublicShareHistoryItemDto::artworkUrl),
            field("previewUrl", &PublicShareHistoryItemDto::previewUrl),
            field("storefront", &PublicShareHistoryItemDto::storefront),
            field("durationMs", &PublicShareHistoryItemDto::durationMs),
            field("authorRating", &PublicShareHistoryItemDto::authorRating),
            field("startedAtUtc", &PublicShareHistoryItemDto::startedAtUtc, field_option::kUtc),
            field("lastObservedAtUtc", &PublicShareHistoryItemDto::lastObservedAtUtc,
                  field_option::kUtc),
            field("playerState", &PublicShareHistoryItemDto::playerState),
            field("positionMs", &PublicShareHistoryItemDto::positionMs),
            field("isCurrent", &PublicShareHistoryItemDto::isCurrent)};
    }
};

} // namespace lirva::api::models
