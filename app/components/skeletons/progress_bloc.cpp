/*
 * Holds progress text in a state that starts as loading and stays so through each update. Events
 * run one at a time, with UpdateProgressEvent throttled on the given scheduler.
 */
#include "app/components/skeletons/progress_bloc.h"

namespace lirva::app::components::skeletons {

QCoro::Task<void> UpdateProgressEvent::applyAsync(ProgressBloc &bloc,
                                                  bloc::Emitter<ProgressState> emitter) {
    // An update without text drops the previous text too; both branches clear the error.
    ProgressState next =
        text_ ? bloc.state().copyWithoutError(*text_, true)
              : bloc.state().copy({.isLoading = true, .clearData = true, .clearError = true});
    emitter(std::move(next));
    co_return;
}

ProgressBloc::ProgressBloc(utils::Scheduler &scheduler, const QString &loggerName)
    : QvBloc(ProgressState(0, true, std::nullopt, {}), loggerName), m_scheduler(scheduler) {}

bloc::EventTransformer<ProgressEvent> ProgressBloc::transform() {
    return bloc::EventTransformer<ProgressEvent>::sequential().throttle<UpdateProgressEvent>(
        m_scheduler, kThrottleMs, false);
}

} // namespace lirva::app::components::skeletons
