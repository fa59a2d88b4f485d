/*
 * Loads the notification list for a page and publishes it as bloc state. An event marks the state
 * as loading, awaits the provider, converts each record to an entry and emits the finished list as
 * shared, read-only data.
 */
#include "app/discovery/notifications_bloc.h"

namespace lirva::app::discovery {

QString NotificationsViewModel::toString() const {
    // Prints null for no list and 0 for an empty one, since the two differ.
    return QStringLiteral("NotificationsViewModel{") +
           (list ? QString::number(list->size()) : QStringLiteral("null")) + QLatin1Char('}');
}

NotificationsBloc::NotificationsBloc(NotificationsProvider provider, utils::Scheduler *scheduler)
    : QvBloc(NotificationsState(0, true, std::nullopt, {}), QStringLiteral("flowNotifications"))
    , provider_(std::move(provider))
    , scheduler_(scheduler) {}

NotificationsBloc::~NotificationsBloc() {
    // Closes before provider_ is destroyed.
    close();
}

bloc::EventTransformer<NotificationsEvent> NotificationsBloc::transform() {
    // One event at a time, none dropped: each opening, pull and retry of
    // the page loads again.
    return bloc::EventTransformer<NotificationsEvent>::sequential();
}

QCoro::Task<void> LoadNotificationsEvent::applyAsync(NotificationsBloc &bloc,
                                                     bloc::Emitter<NotificationsState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    std::optional<std::vector<api::models::PushUpdate>> records;
    // An unset provider leaves the records absent, which ends as a model without a list.
    if (bloc.provider()) {
        auto load = bloc.provider()();
        records = co_await std::move(load);
    }
    if (emitter.isDone()) {
        co_return;
    }
    NotificationsViewModel model;
    if (records) {
        auto list = std::make_shared<std::vector<NotificationEntry>>();
        list->reserve(records->size());
        for (api::models::PushUpdate &record : *records) {
            list->push_back(NotificationEntry::from(std::move(record)));
        }
        // From here on the list is reachable only as const, which keeps pointers into it valid
        // while it is shared.
        model.list = std::move(list);
    }
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

} // namespace lirva::app::discovery
