/*
 * Defines the rating requests for songs: one that adds a rating, one that deletes it and one that
 * reads several. The shared template base fixes the sending options, and the final classes only
 * choose a result type and constructor arguments. When BaseHttpsService sends one of them, it
 * copies extra() into the client's options and then adds the cache policy.
 */
#pragma once

#include "app/apple/rating/rating_models.h"
#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/http_response.h"

namespace lirva::app::services::network {

// Rating requests always go out in authorised mode (developer and user
// token), whatever `authorized` says, with two retries, and are never cached,
// the read included.
template <typename T>
class RatingAppleRequest : public ApisRequest<T> {
public:
    using ApisRequest<T>::ApisRequest;

    // Builds a fresh map on each call and does not merge in the base class's entries, so an option
    // added there does not reach rating requests.
    [[nodiscard]] ExtraMap extra() const override {
        ExtraMap map;
        map.set(QString::fromLatin1(BearerNeededOption::kKey),
                BearerNeededOption::make(true, false));
        map.set(QString::fromLatin1(RetryOptions::kKey), RetryOptions::withRetries(2));
        return map;
    }
    // Read only when the service's client has a cache interceptor; otherwise no cache options are
    // attached at all.
    [[nodiscard]] ResponseCachePolicy cachePolicy() const override {
        return ResponseCachePolicy::noCache;
    }
};

class AddPersonalSongRatingAppleRequest final
    : public RatingAppleRequest<std::optional<apple::RatingResponse>> {
public:
    AddPersonalSongRatingAppleRequest(const Api &api, const QString &id, qint64 value);
};

// HttpResponse is not optional, so an empty result here fails with UnexpectedResponseException
// instead of reading as none.
class DeletePersonalSongRatingAppleRequest final : public RatingAppleRequest<HttpResponse> {
public:
    DeletePersonalSongRatingAppleRequest(const Api &api, const QString &id);
};

class GetMultipleSongRatingAppleRequest final
    : public RatingAppleRequest<std::optional<apple::RatingResponse>> {
public:
    GetMultipleSongRatingAppleRequest(const Api &api, const QString &ids);
};

} // namespace lirva::app::services::network
