/*
 * Turns theme events into theme states: loading combines the stored mode with the platform's
 * brightness, and a manual choice replaces both brightness and mode. Each event carries its own
 * handler, which reaches the repository and analytics through the bloc and publishes through the
 * emitter. Failures to read or save are logged and leave a usable theme on screen.
 */
#include "app/ui/theme/theme_bloc.h"

#include "app/services/reporting/analytic_service.h"
#include "app/ui/theme/theme_repository.h"

#include <QtCore/QScopeGuard>

#include <functional>

namespace lirva::app::ui::theme {

ThemeBloc::ThemeBloc(ThemeRepository &repository, services::reporting::AnalyticService &analytics)
    : QvBloc(ThemeState::initial(), QString::fromLatin1(kLoggerName))
    , repository_(repository)
    , analytics_(analytics) {}

// The event takes a copy of the completion along, and its handler completes it on every way out,
// so this wait also ends when loading fails.
QCoro::Task<void> ThemeBloc::loadAndWaitForInitState() {
    const utils::SharedCompletion<bool> handled;
    add(std::make_shared<LoadThemeEvent>(handled));
    co_await handled.waitAsync();
}

// Keeps the theme shown so far: the failure goes to the log and the state is returned without an
// error.
ThemeState ThemeBloc::onErrorState(const std::exception_ptr &error) {
    logger().e(QStringLiteral("Theme event failed"), error, QStringLiteral("ThemeBloc"));
    return state().copyWithoutError();
}

QCoro::Task<void> LoadThemeEvent::applyAsync(ThemeBloc &bloc, bloc::Emitter<ThemeState> emitter) {
    std::optional<utils::SharedCompletion<bool>> handled = handled_;
    // Also when reading fails or the bloc closes meanwhile: start-up must
    // not wait for a state that never comes.
    // A named function type: a lambda's own type would make the coroutine
    // frame's type local to this file.
    const QScopeGuard<std::function<void()>> done([handled]() mutable {
        // Empty when nobody waits for this event.
        if (handled) {
            handled->complete(true);
        }
    });
    std::optional<ThemeMode> stored;
    utils::Logger &logger = bloc.logger();
    try {
        stored = co_await bloc.repository().fetchThemeMode();
    } catch (const std::exception &error) {
        logger.w(QStringLiteral("Stored theme unreadable, following the desktop: ") +
                     QString::fromUtf8(error.what()),
                 QStringLiteral("LoadThemeEvent"));
    }
    // The bloc may have closed during the read, so this is checked before anything is emitted.
    if (emitter.isDone()) {
        co_return;
    }
    // With nothing stored, or after a failed read, the mode is system: on a dark desktop the state
    // then holds dark brightness with mode system.
    const ThemeMode mode = stored.value_or(ThemeMode::system);
    Brightness brightness = Brightness::light;
    switch (mode) {
    case ThemeMode::dark:
        brightness = Brightness::dark;
        break;
    case ThemeMode::light:
        brightness = Brightness::light;
        break;
    case ThemeMode::system:
        brightness = bloc.repository().platformBrightness();
        break;
    }
    emitter(ThemeState::create(0, false, ThemeModel{brightness, mode}));
}

QCoro::Task<void> PlatformBrightnessChangedThemeEvent::applyAsync(ThemeBloc &,
                                                                  bloc::Emitter<ThemeState>) {
    co_return;
}

QCoro::Task<void>
ManuallyBrightnessChangedThemeEvent::applyAsync(ThemeBloc &bloc,
                                                bloc::Emitter<ThemeState> emitter) {
    const ThemeState &current = bloc.state();
    // Before a theme has been loaded there is nothing to copy from, so the choice is neither
    // shown, recorded nor saved.
    if (!current.data()) {
        co_return;
    }
    // A manual choice also fixes the mode: picking dark while following the system leaves the mode
    // at dark, not system.
    const ThemeMode mode = brightness_ == Brightness::dark ? ThemeMode::dark : ThemeMode::light;
    emitter(current.copyWithoutError(current.data()->copyWith(brightness_, mode)));
    // The state is out (emitting is synchronous); now record and keep it.
    try {
        bloc.analytics().themeChange(brightness_ == Brightness::dark);
        bloc.repository().saveBrightness(brightness_);
    } catch (const std::exception &error) {
        // A failure here is only logged; the theme already emitted stays on screen.
        bloc.logger().w(QStringLiteral("Theme not saved: ") + QString::fromUtf8(error.what()),
                        QStringLiteral("ThemeBloc"));
    }
}

} // namespace lirva::app::ui::theme
