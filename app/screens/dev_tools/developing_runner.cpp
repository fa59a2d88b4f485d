/*
 * Runs labelled operations, times them on the monotonic clock and hands one text per finished run
 * to the output callback. Synchronous runs report directly, while both asynchronous entry points
 * funnel into one coroutine that turns success or an exception into text. Results of runs that
 * outlive the runner are dropped. The parse helpers hold no state and turn typed text into
 * arguments.
 */
#include "app/screens/dev_tools/developing_runner.h"

#include "utils/base_exception.h"
#include "utils/clock.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace lirva::app::screens::dev_tools {

namespace {

QString okLine(const QString &label, qint64 ms) {
    return label + QStringLiteral(": OK (") + QString::number(ms) + QStringLiteral("ms)");
}

// An exception_ptr can't be inspected directly, so it is rethrown to recover its type. Anything
// not derived from BaseException gives an empty string, which leaves the failure text ending in a
// newline.
QString stackOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const utils::BaseException &known) {
        return known.stackTrace();
    } catch (...) {
        return {};
    }
}

} // namespace

DevelopingRunner::DevelopingRunner(const utils::Clock &clock, Output output, QObject *parent)
    : QObject(parent), m_clock(clock), m_output(std::move(output)) {}

QString DevelopingRunner::failure(const QString &label, qint64 ms, std::exception_ptr error) const {
    return label + QStringLiteral(": ERROR (") + QString::number(ms) + QStringLiteral("ms)\n") +
           utils::describeException(error) + QLatin1Char('\n') + stackOf(error);
}

void DevelopingRunner::runSync(const QString &label, const std::function<void()> &operation) {
    const qint64 start = m_clock.monotonicMs();
    try {
        operation();
        m_output(okLine(label, m_clock.monotonicMs() - start));
    } catch (...) {
        m_output(failure(label, m_clock.monotonicMs() - start, std::current_exception()));
    }
}

void DevelopingRunner::runAsync(QString label, std::function<QCoro::Task<void>()> operation) {
    start(
        std::move(label),
        [operation]() -> QCoro::Task<QString> {
            co_await operation();
            co_return QString();
        },
        false);
}

void DevelopingRunner::runWithValue(QString label,
                                    std::function<QCoro::Task<QString>()> operation) {
    start(std::move(label), std::move(operation), true);
}

void DevelopingRunner::start(QString label, std::function<QCoro::Task<QString>()> operation,
                             bool withValue) {
    // The lambda captures nothing and takes everything by value, so the label, the operation and
    // the guarded pointer live in the coroutine frame across the suspension, after start() has
    // returned.
    const auto run = [](QPointer<DevelopingRunner> self, QString label,
                        std::function<QCoro::Task<QString>()> operation,
                        bool withValue) -> QCoro::Task<void> {
        const qint64 start = self->m_clock.monotonicMs();
        QString text;
        try {
            const QString value = co_await operation();
            // The runner may have been destroyed during the await, so the pointer is checked
            // before any member is touched; the catch branch needs the same check.
            if (!self) {
                co_return;
            }
            text = okLine(label, self->m_clock.monotonicMs() - start);
            if (withValue) {
                text += QLatin1Char('\n') + value;
            }
        } catch (...) {
            if (!self) {
                co_return;
            }
            text =
                self->failure(label, self->m_clock.monotonicMs() - start, std::current_exception());
        }
        self->m_output(text);
    };
    utils::spawn(
        run(QPointer<DevelopingRunner>(this), std::move(label), std::move(operation), withValue));
}

// Order and duplicates are kept: "a, b,,a" gives a, b, a. Blank text gives an empty list.
QStringList DevelopingRunner::parseIds(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[,\\n\\r\\t ]+"));
    QStringList ids;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString id = piece.trimmed();
        if (!id.isEmpty()) {
            ids << id;
        }
    }
    return ids;
}

double DevelopingRunner::parseDouble(const QString &text, double fallback) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

// Text that isn't wholly an integer, or doesn't fit an int, gives the fallback: " 12 " gives 12,
// but "2.5" and "3000000000" don't parse.
int DevelopingRunner::parseInt(const QString &text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace lirva::app::screens::dev_tools
