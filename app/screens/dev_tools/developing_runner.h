#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::screens::dev_tools {

// Runs one developer operation, times it on the clock and reports the
// outcome as the screen's output text:
//   "<label>: OK (<N>ms)", with "\n<value>" for an operation with a value;
//   "<label>: ERROR (<N>ms)\n<error>\n<stack trace>" for any failure.
// Runs are not serialised: whichever finishes last writes the output.
class DevelopingRunner final : public QObject {
    Q_OBJECT
public:
    using Output = std::function<void(const QString &text)>;

    DevelopingRunner(const utils::Clock &clock, Output output, QObject *parent = nullptr);

    void runSync(const QString &label, const std::function<void()> &operation);
    void runAsync(QString label, std::function<QCoro::Task<void>()> operation);
    void runWithValue(QString label, std::function<QCoro::Task<QString>()> operation);

    // The ids of an input: split at every run of commas, line feeds,
    // carriage returns, tabs and spaces; empty pieces dropped.
    [[nodiscard]] static QStringList parseIds(const QString &text);
    // A number, or the fallback when the trimmed text is not one.
    [[nodiscard]] static double parseDouble(const QString &text, double fallback);
    [[nodiscard]] static int parseInt(const QString &text, int fallback);

private:
    void start(QString label, std::function<QCoro::Task<QString>()> operation, bool withValue);
    [[nodiscard]] QString failure(const QString &label, qint64 ms, std::exception_ptr error) const;

    const utils::Clock &m_clock;
    Output m_output;
};

} // namespace lirva::app::screens::dev_tools
