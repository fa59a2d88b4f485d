// One music-service answer read into a resource model. The first byte picks
// the model, the rest is JSON text, read as the network layer reads it
// (bounded nesting). Every model must either read or fail with its read
// errors (ResourceReadError, utils::RequiredException); what it writes must
// read again, and the written form must be stable from the second copy on
// (the first copy may gain empty lists a placeholder lacked).
#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_lists.h"
#include "app/apple/genre/genre.h"
#include "app/apple/playlist/playlist_lists.h"
#include "app/apple/rating/rating_models.h"
#include "app/apple/recommendation/recommendation.h"
#include "app/apple/song/song_lists.h"
#include "app/apple/station/station.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QtGlobal>

#include <cstdlib>
#include <functional>
#include <string_view>

using lirva::app::apple::Json;
using lirva::app::apple::ReadContext;
using lirva::app::apple::ResourceReadError;

namespace apple_resources_fuzz {

using AppleResourceWriter = std::function<std::optional<Json>(const Json &)>;

template <typename Response>
std::optional<Json> appleResourceWrite(const Json &value) {
    const ReadContext context{QStringLiteral("us"), QStringLiteral("us"), nullptr};
    const auto response = Response::fromMap(value, context);
    if (!response) {
        return std::nullopt;
    }
    return response->toMap();
}

std::optional<Json> appleResourceGenres(const Json &value) {
    const auto response = lirva::app::apple::GenresResponse::fromMap(value);
    return response ? std::optional<Json>(response->toMap()) : std::nullopt;
}

std::optional<Json> appleResourceStations(const Json &value) {
    const auto response = lirva::app::apple::StationResponse::fromMap(value);
    return response ? std::optional<Json>(response->toMap()) : std::nullopt;
}

std::optional<Json> appleResourceRecommendations(const Json &value) {
    const ReadContext context{QStringLiteral("us"), QStringLiteral("us"), nullptr};
    const auto response = lirva::app::apple::RecommendationResponse::fromMap(value, context);
    if (response && response->data) {
        for (const auto &item : *response->data) {
            (void)item.toMap();
            (void)item.toString();
        }
    }
    return std::nullopt;
}

std::optional<Json> appleResourceRatings(const Json &value) {
    const auto response = lirva::app::apple::RatingResponse::fromMap(value);
    if (response && response->data) {
        return response->toJson();
    }
    return std::nullopt;
}

const AppleResourceWriter kAppleResourceWriters[] = {
    appleResourceWrite<lirva::app::apple::SongResponse>,
    appleResourceWrite<lirva::app::apple::AlbumResponse>,
    appleResourceWrite<lirva::app::apple::ArtistResponse>,
    appleResourceWrite<lirva::app::apple::PlaylistResponse>,
    appleResourceGenres,
    appleResourceStations,
    appleResourceRecommendations,
    appleResourceRatings,
};

std::optional<Json> appleResourceRead(const AppleResourceWriter &write, const Json &value) {
    try {
        return write(value);
    } catch (const ResourceReadError &) {
    } catch (const lirva::utils::RequiredException &) {
    }
    return std::nullopt;
}

} // namespace apple_resources_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace apple_resources_fuzz;
    // Cast mismatches are logged; thousands a second would only be noise.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    const AppleResourceWriter &write =
        kAppleResourceWriters[data[0] % std::size(kAppleResourceWriters)];
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    } catch (const Json::exception &) {
        return 0;
    }
    const std::optional<Json> first = appleResourceRead(write, value);
    if (!first) {
        return 0;
    }
    std::optional<Json> second;
    std::optional<Json> third;
    try {
        second = write(*first);
        third = second ? write(*second) : std::nullopt;
    } catch (...) {
        std::abort(); // what was written must read
    }
    if (!second || !third || *second != *third) {
        std::abort();
    }
    return 0;
}
