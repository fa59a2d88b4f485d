/*
 * Switches the scaffold's loading state through events and keeps the registry that hands out one
 * shared bloc per name. Finishing emits a fresh view model with the error cleared and loading off,
 * whereas the test event copies the current state and changes only the loading flag.
 */
#include "app/components/skeletons/custom_scaffold_bloc.h"

namespace lirva::app::components::skeletons {

QCoro::Task<void>
FinishCustomScaffoldEvent::applyAsync(CustomScaffoldBloc &bloc,
                                      bloc::Emitter<CustomScaffoldState> emitter) {
    emitter(bloc.state().copyWithoutError(CustomScaffoldViewModel{}, false));
    co_return;
}

void CustomScaffoldBloc::setLoadingForTest(bool loading) {
    class CustomScaffoldLoadingEvent final : public CustomScaffoldEvent {
    public:
        explicit CustomScaffoldLoadingEvent(bool loading) : loading_(loading) {}
        QCoro::Task<void> applyAsync(CustomScaffoldBloc &target,
                                     bloc::Emitter<CustomScaffoldState> emitter) override {
            emitter(target.state().copy({.isLoading = loading_}));
            co_return;
        }

    private:
        bool loading_;
    };
    add(std::make_shared<CustomScaffoldLoadingEvent>(loading));
}

CustomScaffoldBloc &CustomScaffoldDi::bloc(const QString &name) {
    // Never closed nor unregistered: each name keeps its bloc for the life
    // of the process.
    static QHash<QString, std::shared_ptr<CustomScaffoldBloc>> registry;
    const QString key = instanceName(name);
    auto found = registry.find(key);
    if (found == registry.end()) {
        found = registry.insert(key, std::make_shared<CustomScaffoldBloc>());
    }
    // The first dereference gives the shared pointer, the second the bloc. The bloc lives on the
    // heap, so references handed out earlier stay valid when the hash grows.
    return **found;
}

} // namespace lirva::app::components::skeletons
