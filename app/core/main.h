#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::toolkit {
class BinaryMessenger;
class RootViewSlot;
} // namespace lirva::toolkit

namespace lirva::app::core {

// The application library's start-up. Runs on the UI loop; every error that
// nothing else catches ends in its guard.
class Main {
public:
    // Begins start-up without waiting for it.
    static void start(toolkit::BinaryMessenger &messenger, toolkit::RootViewSlot &rootSlot);

    [[nodiscard]] static QCoro::Task<void> runAsync(toolkit::BinaryMessenger &messenger,
                                                    toolkit::RootViewSlot &rootSlot);

    // True once the real application is on screen; until then an uncaught
    // error replaces the screen with the error text.
    [[nodiscard]] static bool isAppShown();

    // "error <error> stackTrace <trace> " — the text of the start-up error screen.
    [[nodiscard]] static QString errorScreenText(const QString &error, const QString &trace);
};

} // namespace lirva::app::core
