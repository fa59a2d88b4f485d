// Any bytes as one stored artist rating entry. A rating always reads; a
// change or a legacy cache either reads or fails with the store's format
// error; what is written reads back the same.
#include "app/apple/rating/artist_rating.h"
#include "utils/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>

namespace artist_rating_rows_fuzz {

using Json = nlohmann::ordered_json;
using namespace lirva::app::apple;

void run(const std::uint8_t *data, std::size_t size) {
    Json entry;
    try {
        entry = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const std::exception &) {
        return;
    }
    const ArtistRating rating = ArtistRating::fromJson(entry, QStringLiteral("us"));
    if (!(ArtistRating::fromJson(rating.toState(QStringLiteral("us")), QStringLiteral("us")) ==
          rating)) {
        std::abort();
    }
    try {
        const ArtistRatingChange change = ArtistRatingChange::fromJson(entry);
        if (!(ArtistRatingChange::fromJson(change.toJson()) == change)) {
            std::abort();
        }
    } catch (const ArtistRatingFormatError &) {
    }
    try {
        (void)LegacyArtistRatingCache::fromJson(entry, QStringLiteral("us"));
    } catch (const ArtistRatingFormatError &) {
    }
}

} // namespace artist_rating_rows_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    artist_rating_rows_fuzz::run(data, size);
    return 0;
}
