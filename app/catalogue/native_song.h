#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <nlohmann/json_fwd.hpp>

namespace lirva::app::catalogue {

// A song of the device's own music library as the native player reports it.
// Every field is optional and kept as received (a null variant when absent):
// the player's values are not typed. This platform's player reports no
// library, so the only ones are made for a song the user just added
// (`withId`).
struct NativeSong {
    using Json = nlohmann::ordered_json;

    QVariant id;
    QVariant mediaType;
    QVariant title;
    QVariant artist;
    QVariant rating;
    QVariant albumTitle;
    QVariant isCloudItem;
    QVariant releaseDate;
    QVariant playCount;
    QVariant lyrics;

    // A library song known only by its id.
    [[nodiscard]] static NativeSong withId(const QString &id);

    // The ten keys in field order, nulls kept.
    [[nodiscard]] Json toMap() const;
    // The JSON text of `toMap`.
    [[nodiscard]] QString toJson() const;

    friend bool operator==(const NativeSong &, const NativeSong &) = default;
};

} // namespace lirva::app::catalogue
