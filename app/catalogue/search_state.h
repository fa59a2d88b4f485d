#pragma once

#include "app/catalogue/search_model.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

namespace lirva::app::catalogue {

// The query the search last passed on to the four kinds.
class SearchState final : public bloc::QvStateBase<SearchState, QString> {
public:
    using QvStateBase::QvStateBase;
};

// One kind's results for the query they answer.
class TypeSearchState final : public bloc::QvStateBase<TypeSearchState, SearchViewModel> {
public:
    using QvStateBase::QvStateBase;
};

} // namespace lirva::app::catalogue
