#include "utils/debug_console_output.h"

#include <QtCore/QDebug>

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
    const QString line = format(record);
    switch (record.call) {
    case LogCall::debug:
        qDebug().noquote() << line;
        break;
    case LogCall::info:
        qInfo().noquote() << line;
        break;
    case LogCall::warning:
        qWarning().noquote() << line;
        break;
    case LogCall::error:
    case LogCall::critical:
        qCritical().noquote() << line;
        break;
    }
}

} // namespace lirva::utils
