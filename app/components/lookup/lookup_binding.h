#pragma once

#include "app/catalogue/list_lookup.h"
#include "app/components/lookup/look_up_builder.h"
#include "app/components/lookup/lookup_input.h"

#include <memory>

namespace lirva::app::components::lookup {

template <typename T>
[[nodiscard]] LookupStatus lookupStatusOf(const catalogue::LookupState<T> &state) {
    if (state.error()) {
        return LookupStatus::error;
    }
    if (state.isLoading() || !state.data()) {
        return LookupStatus::loading;
    }
    return LookupStatus::data;
}

// The field follows the bloc's states and sends its query to it.
template <typename T>
void bindLookupInput(catalogue::LookupBloc<T> &bloc, LookupInput &input) {
    input.setStatus(lookupStatusOf(bloc.state()));
    bloc.listen(&input, [&input](const catalogue::LookupState<T> &state) {
        input.setStatus(lookupStatusOf(state));
    });
}

// The query the field sends, as the bloc takes it.
template <typename T>
void sendLookupQuery(catalogue::LookupBloc<T> &bloc, const QString &query) {
    bloc.add(std::make_shared<catalogue::ChangeLookupEvent<T>>(query));
}

// The builder follows the bloc's states: without data it replays the
// owner's load event; `onVisible` gets every new set of visible items.
template <typename T, typename OnVisible>
void bindLookUpBuilder(catalogue::LookupBloc<T> &bloc, LookUpBuilder &builder,
                       OnVisible onVisible) {
    catalogue::LookupBloc<T> *source = &bloc;
    const auto render = [source, &builder, onVisible](const catalogue::LookupState<T> &state) {
        const std::optional<catalogue::LookupViewModel<T>> &data = state.data();
        if (!data) {
            if (source->loadData && (state.version() == 0 || !state.isLoading())) {
                source->add(source->loadData);
            }
            builder.showFor(0, 0, QString());
            return;
        }
        const int items = data->items() ? static_cast<int>(data->items()->size()) : 0;
        const int visible =
            data->visibleItems() ? static_cast<int>(data->visibleItems()->size()) : 0;
        onVisible(*data);
        builder.showFor(items, visible, data->query().value_or(QString()));
    };
    bloc.listen(&builder, render);
    render(bloc.state());
}

} // namespace lirva::app::components::lookup
