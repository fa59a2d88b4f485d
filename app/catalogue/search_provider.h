#pragma once

#include "app/catalogue/search_model.h"
#include "app/services/network/https/apis/https_apis_fwd.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::app::catalogue {

// Asks the catalogue for one page of one kind of search results. Nothing is
// cached: every page is asked of the service.
class SearchProvider {
public:
    // The page of `type` for `query` from `offset`, in `storeFront`. A failed
    // request (network, status, retries used up) or an answer without a
    // "results" map throws the network exception: a failure is an error to
    // show, never an empty result.
    using Fetch = std::function<QCoro::Task<SearchModel>(QString storeFront, QString query,
                                                         SearchType type, QString offset)>;

    explicit SearchProvider(services::network::CatalogAppleHttpsService &catalog);
    // Tests and benchmarks answer pages themselves.
    explicit SearchProvider(Fetch fetch) : m_fetch(std::move(fetch)) {}

    [[nodiscard]] QCoro::Task<SearchModel> fetchSearchStateAsync(QString storeFront, QString query,
                                                                 SearchType type, QString offset);

private:
    Fetch m_fetch;
};

} // namespace lirva::app::catalogue
