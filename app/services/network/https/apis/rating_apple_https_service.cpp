/*
 * Sends song ratings through a shared rate limiter and unpacks the answers. Helper functions first
 * build a request definition with URL, verb, body and reader, and the request classes merely wrap
 * it. Each service method then creates its request, wraps the sending in a function and gives that
 * to the limiter, which runs it once a permit is free. Since building comes before waiting, errors
 * in the arguments surface without using up the rate.
 */
#include "app/services/network/https/apis/rating_apple_https_service.h"

#include "app/services/network/https/apis/rating_apple_requests.h"

namespace lirva::app::services::network {

namespace {

using base::config::EndPoint;
using base::config::QueryParameters;

// The common start of the rating requests: the retry count is set here after authorizedDef has
// filled in its values, so it applies to reads, writes and deletes alike.
template <typename T>
ApisRequestDef<T> ratingDef(const char *className, QUrl uri, HttpsMethod method) {
    auto def = authorizedDef<T>(className, std::move(uri), method);
    def.retries = 2;
    return def;
}

// Only the id goes through pathSegment; the "songs/" prefix stays outside so that its slash keeps
// separating the path.
EndPoint ratingSongEndpoint(const QString &id) {
    return EndPoint::withoutParams(QStringLiteral("songs/") + HttpsRequestBase::pathSegment(id));
}

// The value travels in the body's attributes and the song only in the URL, so the same PUT can be
// repeated by a retry and leave the same rating.
ApisRequestDef<std::optional<apple::RatingResponse>> ratingAddDef(const Api &api, const QString &id,
                                                                  qint64 value) {
    auto def = ratingDef<std::optional<apple::RatingResponse>>(
        "AddPersonalSongRatingAppleRequest", api.getUrl(ratingSongEndpoint(id)), HttpsMethod::put);
    apple::RatingRequest body;
    body.attributes.value = value;
    def.data = body.toMap();
    def.transform = [](const utils::Json &map) { return apple::RatingResponse::fromMap(map); };
    return def;
}

// The ids stay one comma-joined string in a single query parameter; they are neither split nor
// counted here.
ApisRequestDef<std::optional<apple::RatingResponse>> ratingReadDef(const Api &api,
                                                                   const QString &ids) {
    auto def = ratingDef<std::optional<apple::RatingResponse>>(
        "GetMultipleSongRatingAppleRequest",
        api.getUrl(EndPoint::withoutParams(QStringLiteral("songs")),
                   QueryParameters{{QStringLiteral("ids"), ids.toStdString()}}),
        HttpsMethod::get);
    def.transform = [](const utils::Json &map) { return apple::RatingResponse::fromMap(map); };
    return def;
}

} // namespace

AddPersonalSongRatingAppleRequest::AddPersonalSongRatingAppleRequest(const Api &api,
                                                                     const QString &id,
                                                                     qint64 value)
    : RatingAppleRequest(ratingAddDef(api, id, value)) {}

// The result type is the raw response, so no reader is set: there is no rating to unpack after a
// delete.
DeletePersonalSongRatingAppleRequest::DeletePersonalSongRatingAppleRequest(const Api &api,
                                                                           const QString &id)
    : RatingAppleRequest(ratingDef<HttpResponse>("DeletePersonalSongRatingAppleRequest",
                                                 api.getUrl(ratingSongEndpoint(id)),
                                                 HttpsMethod::delete_)) {}

GetMultipleSongRatingAppleRequest::GetMultipleSongRatingAppleRequest(const Api &api,
                                                                     const QString &ids)
    : RatingAppleRequest(ratingReadDef(api, ids)) {}

// The parameter named client hides the base's accessor and has already been moved from, so this->
// is needed to reach the client the base now owns. The base is initialised before the limiter,
// which makes its scheduler available here.
RatingAppleHttpsService::RatingAppleHttpsService(
    std::shared_ptr<const ApiResolverService> apiResolver, std::unique_ptr<HttpClient> client,
    QString tag, utils::Logger &logger)
    : BaseHttpsService(std::move(apiResolver), std::move(client), std::move(tag), logger)
    , m_rateLimiter(this->client().scheduler(), kRatePermits, kRatePeriodMs) {}

Api RatingAppleHttpsService::api() const {
    return getApi(ApiPath::meRating).value();
}

// The switch has no default, so a compiler with switch warnings can point out a newly added rating
// type. Until it gets a case, such a type is written as 0.
qint64 RatingAppleHttpsService::ratingValue(utils::RatingType rating) {
    switch (rating) {
    case utils::RatingType::like:
        return 1;
    case utils::RatingType::dislike:
        return -1;
    case utils::RatingType::loadingState:
        return 100;
    case utils::RatingType::unrated:
        break;
    }
    return 0;
}

QCoro::Task<std::optional<apple::RatingData>>
RatingAppleHttpsService::addPersonalSongRating(QString id, utils::RatingType rating) {
    // Built before the wait, so a refused id fails at once and takes no permit.
    std::shared_ptr<const HttpsRequest<std::optional<apple::RatingResponse>>> request =
        std::make_shared<const AddPersonalSongRatingAppleRequest>(api(), id, ratingValue(rating));
    // The lambda shares ownership of the request but holds the service by plain pointer, so the
    // service must outlive the sending. A call still waiting when the limiter is destroyed is
    // cancelled and never runs this.
    std::function<QCoro::Task<std::optional<apple::RatingResponse>>()> send = [this, request]() {
        return invokeSingleResponse<std::optional<apple::RatingResponse>>(request);
    };
    // If two calls start at 0 and 200 ms, a third made at 300 ms starts at 1000 ms, when the first
    // permit returns. A failure of the request passes through unchanged.
    const std::optional<apple::RatingResponse> response =
        co_await m_rateLimiter.call<std::optional<apple::RatingResponse>>(send);
    // The emptiness check has to come before front(), which is undefined on an empty vector.
    if (!response || !response->data || response->data->empty()) {
        co_return std::nullopt;
    }
    co_return response->data->front();
}

// The response is awaited but dropped: the caller learns of success by completion and of failure
// by the exception.
QCoro::Task<void> RatingAppleHttpsService::deletePersonalSongRating(QString id) {
    std::shared_ptr<const HttpsRequest<HttpResponse>> request =
        std::make_shared<const DeletePersonalSongRatingAppleRequest>(api(), id);
    std::function<QCoro::Task<HttpResponse>()> send = [this, request]() {
        return invokeSingleResponse<HttpResponse>(request);
    };
    (void)co_await m_rateLimiter.call<HttpResponse>(send);
}

QCoro::Task<std::vector<apple::RatingData>>
RatingAppleHttpsService::getMultipleSongRating(QString ids) {
    // Reads take the same route as writes, so a batch read uses one permit however many ids it
    // names, and can delay a rating the user sets just after it.
    std::shared_ptr<const HttpsRequest<std::optional<apple::RatingResponse>>> request =
        std::make_shared<const GetMultipleSongRatingAppleRequest>(api(), ids);
    std::function<QCoro::Task<std::optional<apple::RatingResponse>>()> send = [this, request]() {
        return invokeSingleResponse<std::optional<apple::RatingResponse>>(request);
    };
    const std::optional<apple::RatingResponse> response =
        co_await m_rateLimiter.call<std::optional<apple::RatingResponse>>(send);
    // Only missing data needs a check here; data that is present but empty already is the empty
    // list the caller expects.
    if (!response || !response->data) {
        co_return std::vector<apple::RatingData>{};
    }
    co_return *response->data;
}

} // namespace lirva::app::services::network
