/*
 * Records one connection attempt as a chain of values: `start` makes the first, and `advance`,
 * `complete` and `fail` each return a new one that keeps the original start time. `fail` reduces
 * an exception to a type name, checked codes and code locations, and `diagnosticReport` prints the
 * fields that are set. The patterns and the message table at the end decide what may pass from an
 * error into those fields.
 */
#include "app/share_link/owner_playback_connection_attempt.h"

#include "app/services/common/shared_playback_engine.h"
#include "utils/base_exception.h"
#include "utils/shared_completion.h"
#include "utils/type_name.h"

#include <QtCore/QRegularExpression>

#include <stdexcept>
#include <typeinfo>

namespace lirva::app::share_link {

namespace {

// `fail` stores this name and `timedOut` compares with it, so both must go on using the same
// constant.
constexpr auto kTimeoutType = "TimeoutException";

// Accepts 1 to 64 characters, a lower-case letter first: "token_expired" passes, while "Token
// expired" fails on its capital and its blank. The pattern is built once, on first use.
const QRegularExpression &attemptCodePattern() {
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{0,63}$"));
    return pattern;
}

// A source location of a stack trace: "package:" and a path, then an
// optional line and column; the token stands alone (start, blank or "("
// before it, ")", blank or the end after it).
const QRegularExpression &attemptLocationPattern() {
    // The characters around the token are only looked at, not captured: "main
    // (package:app/a.dart:10:5)" gives "package:app/a.dart:10:5" without the parentheses.
    static const QRegularExpression pattern(QStringLiteral(
        R"((?:^|(?<=[\s(]))(package:[A-Za-z_][A-Za-z0-9_./-]*(?::\d+(?::\d+)?)?)(?=[)\s]|$))"));
    return pattern;
}

// A frame as the C library writes it (backtrace_symbols): the binary's
// path, then in parentheses the symbol and offset or only the offset, then
// the address in brackets. The location is the binary's file name with what
// the parentheses hold ("libfoo.so(_ZN3foo3barEv+0x1c)",
// "lirva(+0x4a2f1)"): the symbol, or the offset that addr2line turns into a
// file and line.
const QRegularExpression &attemptFramePattern() {
    // The folder is matched outside the captures, which keeps it out of the result:
    // "/usr/lib/libfoo.so(_ZN3foo3barEv+0x1c) [0x7f12]" captures "libfoo.so" and
    // "_ZN3foo3barEv+0x1c".
    static const QRegularExpression pattern(QStringLiteral(
        R"((?:^|(?<=\s))(?:[^\s()]*/)?([^\s/()]+)\(([^\s()]*\+0x[0-9a-fA-F]+)\)\s*\[0x[0-9a-fA-F]+\])"));
    return pattern;
}

QString attemptIso(const QDateTime &at) {
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The message of an argument error (our std::invalid_argument and
// std::out_of_range), or none for any other error.
std::optional<QString> attemptArgumentMessage(const std::exception_ptr &error) {
    if (!error) {
        return std::nullopt;
    }
    // An exception_ptr does not show its type, so the error is thrown again and sorted by the
    // handlers. Nothing leaves this function, whatever the error is.
    try {
        std::rethrow_exception(error);
    } catch (const std::invalid_argument &failure) {
        return QString::fromUtf8(failure.what());
    } catch (const std::out_of_range &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QString enumName(OwnerPlaybackConnectionPhase value) {
    switch (value) {
    case OwnerPlaybackConnectionPhase::registering:
        return QStringLiteral("registering");
    case OwnerPlaybackConnectionPhase::refreshingDevices:
        return QStringLiteral("refreshingDevices");
    case OwnerPlaybackConnectionPhase::connecting:
        return QStringLiteral("connecting");
    case OwnerPlaybackConnectionPhase::recovering:
        return QStringLiteral("recovering");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled.
    return QStringLiteral("registering");
}

QString enumName(OwnerPlaybackConnectionResult value) {
    switch (value) {
    case OwnerPlaybackConnectionResult::inProgress:
        return QStringLiteral("inProgress");
    case OwnerPlaybackConnectionResult::connected:
        return QStringLiteral("connected");
    case OwnerPlaybackConnectionResult::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("inProgress");
}

QString enumText(OwnerPlaybackConnectionPhase value) {
    return QStringLiteral("OwnerPlaybackConnectionPhase.") + enumName(value);
}

QString enumText(OwnerPlaybackConnectionResult value) {
    return QStringLiteral("OwnerPlaybackConnectionResult.") + enumName(value);
}

// Both times are the same instant in UTC, so a fresh attempt shows equal start and update times.
OwnerPlaybackConnectionAttempt
OwnerPlaybackConnectionAttempt::start(OwnerPlaybackConnectionPhase phase, const QDateTime &now) {
    OwnerPlaybackConnectionAttempt attempt;
    attempt.phase = phase;
    attempt.result = OwnerPlaybackConnectionResult::inProgress;
    attempt.startedAt = now.toUTC();
    attempt.updatedAt = attempt.startedAt;
    return attempt;
}

OwnerPlaybackConnectionAttempt
OwnerPlaybackConnectionAttempt::advance(OwnerPlaybackConnectionPhase next,
                                        const QDateTime &now) const {
    // Building on `start` clears the error fields of an earlier failure and sets the result back
    // to in progress; only the first start time is carried over.
    OwnerPlaybackConnectionAttempt attempt = start(next, now);
    attempt.startedAt = startedAt;
    return attempt;
}

OwnerPlaybackConnectionAttempt
OwnerPlaybackConnectionAttempt::complete(const QDateTime &now) const {
    // Passing the current phase keeps it, so the final value still tells in which phase the
    // attempt ended.
    OwnerPlaybackConnectionAttempt attempt = advance(phase, now);
    attempt.result = OwnerPlaybackConnectionResult::connected;
    return attempt;
}

// Works with a null `error` too: the attempt is marked failed without an error type or reason, and
// the locations still come from `stackTrace`.
OwnerPlaybackConnectionAttempt OwnerPlaybackConnectionAttempt::fail(
    const std::exception_ptr &error, const std::optional<QString> &stackTrace,
    const std::optional<QString> &step, const QDateTime &now) const {
    OwnerPlaybackConnectionAttempt attempt = advance(phase, now);
    attempt.result = OwnerPlaybackConnectionResult::failed;
    attempt.connectionStep = step;
    std::optional<QString> trace = stackTrace;
    if (error) {
        try {
            // The first handler that fits wins, so the general std::exception handler must stay
            // below the specific ones, or they would never run and their details would be lost.
            std::rethrow_exception(error);
        } catch (const utils::TimeoutError &) {
            attempt.errorType = QString::fromLatin1(kTimeoutType);
        } catch (const services::common::SharedPlaybackHttpException &failure) {
            attempt.errorType = utils::shortTypeName(typeid(failure));
            attempt.httpStatus = failure.statusCode;
            // A code that does not have the fixed form is dropped, while the HTTP status is kept.
            // This keeps free text out of the report.
            if (attemptCodePattern().match(failure.code).hasMatch()) {
                attempt.errorCode = failure.code;
            }
        } catch (const utils::BaseException &failure) {
            attempt.errorType = utils::shortTypeName(typeid(failure));
            // Our exceptions carry the trace of where they were raised.
            if (!failure.stackTrace().isEmpty()) {
                trace = failure.stackTrace();
            }
        } catch (const std::exception &failure) {
            attempt.errorType = utils::shortTypeName(typeid(failure));
        } catch (...) {
            attempt.errorType = QStringLiteral("unknown");
        }
    }
    attempt.errorReason = argumentErrorReason(error);
    // Our argument errors carry no argument name: an absent name is no name.
    attempt.argument.reset();
    // The trace's text itself is not stored, only the locations found in it.
    attempt.sourceLocations = trace ? sourceLocationsOf(*trace) : QStringList();
    return attempt;
}

// An absent error type compares unequal to the name, so attempts that run or have succeeded answer
// false.
bool OwnerPlaybackConnectionAttempt::timedOut() const {
    return errorType == QLatin1String(kTimeoutType);
}

QString OwnerPlaybackConnectionAttempt::diagnosticReport() const {
    QStringList lines{QStringLiteral("Last connection attempt"),
                      QStringLiteral("Started (UTC): ") + attemptIso(startedAt),
                      QStringLiteral("Updated (UTC): ") + attemptIso(updatedAt),
                      QStringLiteral("Phase: ") + enumName(phase),
                      QStringLiteral("Result: ") + enumName(result)};
    // An absent value leaves out its whole line, so the report shows no empty labels.
    const auto optional = [&lines](const char *label, const std::optional<QString> &value) {
        if (value) {
            lines << QString::fromLatin1(label) + *value;
        }
    };
    optional("Error type: ", errorType);
    if (httpStatus) {
        lines << QStringLiteral("HTTP status: ") + QString::number(*httpStatus);
    }
    optional("Error code: ", errorCode);
    optional("Connection step: ", connectionStep);
    optional("Error reason: ", errorReason);
    optional("Argument: ", argument);
    if (!sourceLocations.isEmpty()) {
        lines << QStringLiteral("Source locations:\n") + sourceLocations.join(QLatin1Char('\n'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Each line yields "package:" locations or, failing that, at most one binary frame. The texts are
// then added in order until the limit is reached.
QStringList OwnerPlaybackConnectionAttempt::sourceLocationsOf(const QString &stackTrace) {
    QStringList locations;
    // Line by line, so that the two forms keep the order of the frames.
    for (const QStringView line : QStringView(stackTrace).split(QLatin1Char('\n'))) {
        // One line may hold several locations, and all of them are collected.
        QRegularExpressionMatchIterator matches = attemptLocationPattern().globalMatch(line);
        QStringList found;
        while (matches.hasNext()) {
            found << matches.next().captured(1);
        }
        if (found.isEmpty()) {
            const QRegularExpressionMatch frame = attemptFramePattern().match(line);
            if (frame.hasMatch()) {
                found << frame.captured(1) + QLatin1Char('(') + frame.captured(2) +
                             QLatin1Char(')');
            }
        }
        for (const QString &location : found) {
            // Tested before the duplicate check: once the list is full no later location could be
            // added, so the search can end here.
            if (locations.size() == kSourceLocationLimit) {
                return locations;
            }
            if (!locations.contains(location)) {
                locations << location;
            }
        }
    }
    return locations;
}

std::optional<QString>
OwnerPlaybackConnectionAttempt::argumentErrorReason(const std::exception_ptr &error) {
    // Null errors and errors that are not argument errors give no message, and so no reason.
    const std::optional<QString> message = attemptArgumentMessage(error);
    if (!message) {
        return std::nullopt;
    }
    // Messages that may go on with details are compared by their beginning, and the details are
    // dropped: "unknown reply type 7" gives just "unknown_realtime_reply". A message that fits no
    // entry gives no reason rather than its own text.
    if (message->startsWith(QStringLiteral("Illegal argument in isolate message"))) {
        return QStringLiteral("isolate_unsendable_object");
    }
    if (*message == QStringLiteral("unknown request type")) {
        return QStringLiteral("unknown_realtime_request");
    }
    if (message->startsWith(QStringLiteral("unknown reply type "))) {
        return QStringLiteral("unknown_realtime_reply");
    }
    if (message->startsWith(QStringLiteral("No host specified in URI"))) {
        return QStringLiteral("uri_missing_host");
    }
    return std::nullopt;
}

} // namespace lirva::app::share_link
