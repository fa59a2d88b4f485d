// Any bytes as the backend's answer to an artist rating sync. The answer is
// either read with only usable ratings or refused with the store's format
// error; nothing else escapes.
#include "app/catalogue/artist_rating_sync.h"
#include "utils/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>

namespace artist_rating_sync_answer_fuzz {

using Json = nlohmann::ordered_json;
using namespace lirva::app::apple;
using namespace lirva::app::catalogue;

void run(const std::uint8_t *data, std::size_t size) {
    Json answer;
    try {
        answer = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
        return;
    }
    try {
        const ArtistRatingSyncResponse response =
            ArtistRatingSyncResponse::fromJson(answer, QStringLiteral("us"));
        for (const ArtistRating &rating : response.ratings) {
            if (rating.id.isEmpty() || rating.id == QStringLiteral("null") ||
                (rating.rating != 1 && rating.rating != -1)) {
                std::abort();
            }
        }
    } catch (const ArtistRatingFormatError &) {
    }
}

} // namespace artist_rating_sync_answer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    artist_rating_sync_answer_fuzz::run(data, size);
    return 0;
}
