#include "utils/debug_console_output.h"

#include "utils/qt_message_bridge.h"

namespace lirva::utils {

QString DebugConsoleOutput::format(const LogRecord &record) {
    QString line = record.time.toString(Qt::ISODateWithMs);
    line += QLatin1Char(' ') + logCallName(record.call);
    line += QStringLiteral(" [") + record.logger + QLatin1Char(']');
    if (!record.tag.isEmpty()) {
        line += QStringLiteral(" <") + record.tag + QLatin1Char('>');
    }
    line += QLatin1Char(' ') + record.message;
    if (!record.errorType.isEmpty() || !record.errorText.isEmpty()) {
        line += QStringLiteral(" | error: ");
        if (!record.errorType.isEmpty()) {
            line += record.errorType + QStringLiteral(": ");
        }
        line += record.errorText;
    }
    if (!record.stackTrace.isEmpty()) {
        line += QStringLiteral("\n") + record.stackTrace;
    }
    return line;
}

void DebugConsoleOutput::write(const LogRecord &record) {
    // Marked as the console's own: the Qt message bridge, which takes every
    // other message into the logger, lets it through as it is.
    QtMessageBridge::writeConsole(record.call, format(record));
}

} // namespace lirva::utils
