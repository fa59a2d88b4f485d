/*
 * Describes a queue entry by two plain ids and a set of optional song details, each paired with
 * its JSON key in fields().
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// One entry of the shared queue; `trackInstanceId` tells entries of the same song apart.
struct SharedQueueItemDto {
    // The two ids are plain strings, so unlike the details below they have no empty optional to
    // mark a missing value.
    QString trackInstanceId;
    QString catalogId;
    std::optional<QString> isrc;
    std::optional<QString> name;
    std::optional<QString> artistName;
    // Milliseconds: 215000 is 3 minutes 35 seconds. An empty optional is an unknown length, not
    // zero.
    std::optional<qint64> durationMs;
    Json metadata;

    LIRVA_API_MODEL(SharedQueueItemDto);
    static constexpr auto fields() {
        return std::tuple{field("trackInstanceId", &SharedQueueItemDto::trackInstanceId),
                          field("catalogId", &SharedQueueItemDto::catalogId),
                          field("isrc", &SharedQueueItemDto::isrc),
                          field("name", &SharedQueueItemDto::name),
                          field("artistName", &SharedQueueItemDto::artistName),
                          field("durationMs", &SharedQueueItemDto::durationMs),
                          field("metadata", &SharedQueueItemDto::metadata)};
    }
};

} // namespace lirva::api::models
