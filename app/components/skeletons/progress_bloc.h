#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QString>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::components::skeletons {

// The latest progress text of a long lookup.
using ProgressState = bloc::QvState<QString>;

class ProgressBloc;

class ProgressEvent : public bloc::QvBlocEvent<ProgressBloc, ProgressState> {};

// A progress text (none: progress without words).
class UpdateProgressEvent final : public ProgressEvent {
public:
    explicit UpdateProgressEvent(std::optional<QString> text) : text_(std::move(text)) {}

    QCoro::Task<void> applyAsync(ProgressBloc &bloc, bloc::Emitter<ProgressState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UpdateProgressEvent");
    }

private:
    std::optional<QString> text_;
};

// Receives progress texts from producers that send many in a burst. The
// first passes at once, then nothing for 200 ms (no trailing text is
// delivered later), so the view redraws at most five times a second.
class ProgressBloc final : public bloc::QvBloc<ProgressEvent, ProgressState> {
public:
    static constexpr qint64 kThrottleMs = 200;

    explicit ProgressBloc(utils::Scheduler &scheduler,
                          const QString &loggerName = QStringLiteral("flowProgress"));

protected:
    bloc::EventTransformer<ProgressEvent> transform() override;

private:
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::app::components::skeletons
