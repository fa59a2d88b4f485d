#pragma once

#include "utils/log_level.h"

#include <QtCore/QtGlobal>

class QMessageLogContext;
class QString;

namespace lirva::utils {

// Qt's own messages (a qWarning from Qt's internals, a platform plugin's
// complaint, a plain qDebug) written as the logger writes: with the time,
// the level and the logger "qt", Qt's category as the tag. Until the log
// configuration is read no level is known, so a message then is written
// whatever its level: nothing said at start-up is lost. A fatal message is
// written whatever the levels, and Qt still ends the program after it.
//
// The program and its application library each hold a copy of this code;
// the copies agree by the console's mark alone.
class QtMessageBridge {
public:
    static constexpr const char *kLoggerName = "qt";
    // The function a line of the debug console output names: already
    // formatted, such a line goes on to the handler Qt had before. Qt's
    // own pattern prints no function, so the line reads as written.
    static constexpr const char *kConsoleFunction = "lirva::utils::DebugConsoleOutput::write";

    // Installs the handler in front of the one Qt has; a second call does
    // nothing.
    static void install();
    // Puts back the handler that was there before `install`.
    static void uninstall();

    // Writes a formatted line to the debug console, past the bridge.
    static void writeConsole(LogCall call, const QString &line);

    [[nodiscard]] static LogCall callOf(QtMsgType type);
};

} // namespace lirva::utils
