/*
 * Routes Qt's messages into the logger "qt" and carries formatted console lines back out through
 * Qt. A message enters handle(), becomes a record and goes to the logger's outputs; a line they
 * send through writeConsole() enters handle() again, is known by its function name and goes to the
 * previous handler. That mark is what keeps the path from looping.
 */
#include "utils/qt_message_bridge.h"

#include "utils/debug_console_output.h"
#include "utils/logger_di.h"

#include <QtCore/QDateTime>
#include <QtCore/QMessageLogContext>
#include <QtCore/QScopeGuard>
#include <QtCore/QString>

#include <atomic>

namespace lirva::utils {

namespace {

std::atomic<QtMessageHandler> installed{nullptr};
std::atomic<QtMessageHandler> previous{nullptr};
// A message Qt gives while one is being logged on the same thread (a
// warning from inside an output) goes on as it is: logging it would wait
// on the logger it came from.
thread_local bool logging = false;

bool isConsole(const QMessageLogContext &context) {
    // Compared by content, as another copy of this code has its string at another address. The
    // function is null when the message carries no context.
    return context.function != nullptr &&
           qstrcmp(context.function, QtMessageBridge::kConsoleFunction) == 0;
}

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (const QtMessageHandler next = previous.load()) {
        next(type, context, message);
    }
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (isConsole(context) || logging) {
        passOn(type, context, message);
        return;
    }
    logging = true;
    // Clears the flag on every way out, including the early return and an exception; left set, it
    // would send all later messages of this thread past the logger.
    const auto done = qScopeGuard([] { logging = false; });
    LogRecord record;
    record.call = QtMessageBridge::callOf(type);
    record.logger = QString::fromLatin1(QtMessageBridge::kLoggerName);
    record.tag = QString::fromLatin1(context.category != nullptr ? context.category : "default");
    record.message = message;
    record.time = QDateTime::currentDateTime();
    // Bypasses the levels but keeps the original type, so a fatal message still reaches the
    // previous handler as fatal.
    if (type == QtFatalMsg || !LoggerDi::isConfigured()) {
        // Qt's own category prefix would stand before the line's time.
        const QMessageLogContext console(context.file, context.line,
                                         QtMessageBridge::kConsoleFunction, "default");
        passOn(type, console, DebugConsoleOutput::format(record));
        return;
    }
    LoggerDi::logger(record.logger).log(record);
}

} // namespace

void QtMessageBridge::install() {
    QtMessageHandler expected = nullptr;
    // The exchange lets one caller through; installing twice would store handle() as its own
    // predecessor and make passOn() recurse.
    if (!installed.compare_exchange_strong(expected, &handle)) {
        return;
    }
    previous.store(qInstallMessageHandler(&handle));
}

void QtMessageBridge::uninstall() {
    QtMessageHandler expected = &handle;
    if (!installed.compare_exchange_strong(expected, nullptr)) {
        return;
    }
    qInstallMessageHandler(previous.exchange(nullptr));
}

void QtMessageBridge::writeConsole(LogCall call, const QString &line) {
    const QMessageLogger logger(nullptr, 0, kConsoleFunction, "default");
    switch (call) {
    case LogCall::debug:
        // Without noquote() QDebug would put the line in quotes and escape its characters.
        logger.debug().noquote() << line;
        break;
    case LogCall::info:
        logger.info().noquote() << line;
        break;
    case LogCall::warning:
        logger.warning().noquote() << line;
        break;
    case LogCall::error:
    // Critical shares Qt's critical type because a fatal message would end the program.
    case LogCall::critical:
        logger.critical().noquote() << line;
        break;
    }
}

LogCall QtMessageBridge::callOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogCall::debug;
    case QtInfoMsg:
        return LogCall::info;
    case QtWarningMsg:
        return LogCall::warning;
    case QtCriticalMsg:
        // The names are shifted by one: Qt's critical is an error here, and only Qt's fatal is
        // critical.
        return LogCall::error;
    case QtFatalMsg:
        return LogCall::critical;
    }
    return LogCall::warning;
}

} // namespace lirva::utils
