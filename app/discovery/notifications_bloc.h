#pragma once

#include "app/discovery/notification_record.h"
#include "bloc/event_transformer.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::discovery {

// The notifications in the backend's order; no list when its answer was not
// one. The list is shared, never changed: the page's sorted views point
// into it.
struct NotificationsViewModel {
    std::shared_ptr<const std::vector<NotificationEntry>> list;

    bool operator==(const NotificationsViewModel &other) const {
        return list == other.list || (list && other.list && *list == *other.list);
    }
    [[nodiscard]] QString toString() const;
};

class NotificationsState final
    : public bloc::QvStateBase<NotificationsState, NotificationsViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// The backend's "push/all": the list, or none. Throws when the read fails
// after its retries.
using NotificationsProvider =
    std::function<QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>>()>;

class NotificationsBloc;

class NotificationsEvent : public bloc::QvBlocEvent<NotificationsBloc, NotificationsState> {};

// Always reads the list again; the shown list stays while it loads.
class LoadNotificationsEvent final : public NotificationsEvent {
public:
    QCoro::Task<void> applyAsync(NotificationsBloc &bloc,
                                 bloc::Emitter<NotificationsState> emitter) override;
};

// A new bloc for each page; one event at a time, every load handled in
// turn (none dropped).
class NotificationsBloc final : public bloc::QvBloc<NotificationsEvent, NotificationsState> {
public:
    explicit NotificationsBloc(NotificationsProvider provider,
                               utils::Scheduler *scheduler = nullptr);
    ~NotificationsBloc() override;

    [[nodiscard]] const NotificationsProvider &provider() const { return provider_; }

protected:
    [[nodiscard]] bloc::EventTransformer<NotificationsEvent> transform() override;

private:
    NotificationsProvider provider_;
    utils::Scheduler *scheduler_ = nullptr;
};

} // namespace lirva::app::discovery
