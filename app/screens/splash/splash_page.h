#pragma once

#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::splash {

// The first thing on screen while the application starts.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    // However fast start-up is, the splash stays at least this long.
    static constexpr qint64 kMinimumDurationMs = 1400;

    explicit SplashPage(QWidget *parent = nullptr);

    // Starts the minimum splash time; `completed()` finishes when it passes.
    static void beginTransition(utils::Scheduler *scheduler = nullptr);
    // Already complete before the first transition begins.
    [[nodiscard]] static utils::SharedCompletion<bool> completed();
};

} // namespace lirva::app::screens::splash
