/*
 * Fetches one page of one kind of search results. The provider passes each call to a stored
 * function, which by default builds a request for the catalogue service and awaits its answer; the
 * request's transform then turns the reply's "results" map into a SearchModel or throws.
 */
#include "app/catalogue/search_provider.h"

#include "app/services/network/https/apis/apis_request.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/services/network/https/https_exception.h"

namespace lirva::app::catalogue {
namespace {

using services::network::ApisRequest;
using services::network::ApisRequestDef;
using services::network::CatalogAppleHttpsService;

class SearchCatalogAppleRequest final : public ApisRequest<SearchModel> {
public:
    SearchCatalogAppleRequest(const base::config::Api &api, const QString &storeFront,
                              const QString &query, SearchType type, const QString &offset)
        : ApisRequest(makeDef(api, storeFront, query, type, offset)) {}

private:
    // Static because it runs while the base class is still being constructed, before this object's
    // own members could be used.
    static ApisRequestDef<SearchModel> makeDef(const base::config::Api &api,
                                               const QString &storeFront, const QString &query,
                                               SearchType type, const QString &offset) {
        ApisRequestDef<SearchModel> def;
        def.className = QStringLiteral("SearchCatalogAppleRequest");
        // The second page of albums, for example, goes out with limit "24", types "albums" and the
        // offset taken from the previous page's next link.
        def.uri = api.getUrl(
            base::config::EndPoint::withoutParams(
                services::network::HttpsRequestBase::pathSegment(storeFront) +
                QStringLiteral("/search")),
            base::config::QueryParameters{
                {QStringLiteral("term"), utils::Json(query.toStdString())},
                {QStringLiteral("limit"), utils::Json(std::to_string(kSearchPageSize))},
                {QStringLiteral("types"), utils::Json(searchTypeName(type).toStdString())},
                {QStringLiteral("offset"), utils::Json(offset.toStdString())},
                {QStringLiteral("include"), "albums,playlists"}});
        def.authorized = false;
        // Search keeps no cache: every page is asked of the service.
        def.refresh = true;
        // Holds its own copy of the store front, since the reference passed to `makeDef` need not
        // last until the reply is read.
        def.transform = [storeFront](const utils::Json &map) {
            // A reply without results must not become an empty model: merging that would mark the
            // kind as ended, as if the search had found nothing. A "results" map that merely lacks
            // the kind is accepted and does end it.
            if (!map.is_object() || !map.contains("results") || !map["results"].is_object()) {
                throw services::network::UnexpectedResponseException();
            }
            return SearchModel::fromJson(map["results"], storeFront);
        };
        return def;
    }
};

} // namespace

SearchProvider::SearchProvider(CatalogAppleHttpsService &catalog) {
    // Only the address is kept, so the service must outlive the provider and its running fetches.
    CatalogAppleHttpsService *service = &catalog;
    m_fetch = [service](QString storeFront, QString query, SearchType type,
                        QString offset) -> QCoro::Task<SearchModel> {
        // This local shared pointer keeps the request alive until the answer is in.
        auto request = std::make_shared<const SearchCatalogAppleRequest>(service->api(), storeFront,
                                                                         query, type, offset);
        co_return co_await service->invokeSingleResponse<SearchModel>(request);
    };
}

QCoro::Task<SearchModel> SearchProvider::fetchSearchStateAsync(QString storeFront, QString query,
                                                               SearchType type, QString offset) {
    // Exceptions from the fetch pass through unchanged to the load event, which drops them if
    // overtaken and otherwise rethrows.
    auto task = m_fetch(std::move(storeFront), std::move(query), type, std::move(offset));
    co_return co_await std::move(task);
}

} // namespace lirva::app::catalogue
