/*
 * Sends usage events to the analytics backend and errors to the crash backend. The event methods
 * go through event(), which spawns logEventAsync(); there the parameters are reduced to text and
 * backend exceptions are logged. Errors become an ErrorReport that is recorded first and then, if
 * the filter lets it through, also captured for the issue tracker. The active flag is fixed at
 * construction and checked at the start of each asynchronous operation that reaches a backend, so
 * the event methods need no check of their own.
 */
#include "app/services/reporting/analytic_service.h"

#include "app/services/reporting/report_redactor.h"
#include "utils/base_exception.h"
#include "utils/spawn.h"
#include "utils/type_name.h"

namespace lirva::app::services::reporting {

namespace {

const QString kTag = QStringLiteral("Analytics");

// A null QString becomes a null value, which textParameters() later drops, so the event goes out
// without that key. An empty but non-null string is kept as empty text.
toolkit::Value text(const QString &value) {
    if (value.isNull()) {
        return toolkit::Value();
    }
    return toolkit::toStdString(value);
}

// The text form of an optional value: "null" when absent.
toolkit::Value textOrNull(const QString &value) {
    // Unlike text(), this keeps the key in the event when the value is absent, because the word
    // "null" is ordinary text to textParameters().
    return toolkit::toStdString(value.isNull() ? QStringLiteral("null") : value);
}

toolkit::Value boolText(bool value) {
    return value ? "true" : "false";
}

// Builds a new object whose members are all text. For example {"id": null, "count": 3, "store":
// "a"} becomes {"count": "3", "store": "a"}. Strings are copied as they are because dump() would
// add quotes around them. Anything but an object gives an empty object.
toolkit::Value textParameters(const toolkit::Value &parameters) {
    toolkit::Value clean = toolkit::Value::object();
    if (!parameters.is_object()) {
        return clean;
    }
    for (const auto &[key, value] : parameters.items()) {
        if (value.is_null()) {
            continue;
        }
        clean[key] = value.is_string() ? value : toolkit::Value(value.dump());
    }
    return clean;
}

} // namespace

AnalyticService::AnalyticService(bool active, AnalyticsBackend &analytics, CrashBackend &crashes,
                                 const ErrorFilter &filter, utils::Logger &logger)
    : active_(active), analytics_(analytics), crashes_(crashes), filter_(filter), logger_(logger) {}

// The comparison is exact and case-sensitive, so "Release" does not count as active.
bool AnalyticService::isActiveEnvironment(const QString &environmentName) {
    return environmentName == QLatin1String("release") || environmentName == QLatin1String("stage");
}

// The name and parameters are taken by value so that the coroutine owns them when event() starts
// it and returns. The conversion sits inside the try as well, so a failing dump() is logged just
// like a failing backend.
QCoro::Task<void> AnalyticService::logEventAsync(QString name, toolkit::Value parameters) {
    if (!active_) {
        co_return;
    }
    try {
        analytics_.logEvent(name, textParameters(parameters));
    } catch (const std::exception &error) {
        logger_.e(QStringLiteral("logEvent failed: ") + name, error, kTag);
    }
    co_return;
}

// Rethrowing is the way to find out whether the pointer holds a BaseException, whose toString()
// then replaces the general description. Other exceptions land in the empty catch and keep
// description.text. The null check matters because std::rethrow_exception must not be given a null
// pointer.
ErrorReport AnalyticService::reportOf(const std::exception_ptr &error, const QString &stackTrace) {
    const utils::ErrorDescription description = utils::describeError(error);
    QString message = description.text;
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const utils::BaseException &base) {
        // The user-facing text plus the cause says more than what().
        message = base.toString();
    } catch (...) {
    }
    return ErrorReport{description.type, message, stackTrace};
}

// The override called through the base interface; it asks for the issue tracker too, still subject
// to the filter.
QCoro::Task<void> AnalyticService::errorAsync(std::exception_ptr error, QString stackTrace) {
    return errorAsync(std::move(error), std::move(stackTrace), true);
}

// Recording comes before filtering, so an excluded error such as a filesystem_error still reaches
// recordError() and only captureError() is skipped. With sendSentry false the filter is not
// consulted at all.
QCoro::Task<void> AnalyticService::errorAsync(std::exception_ptr error, QString stackTrace,
                                              bool sendSentry) {
    if (!active_) {
        co_return;
    }
    try {
        const ErrorReport report = reportOf(error, stackTrace);
        crashes_.recordError(report);
        if (sendSentry && filter_.sendsToIssueTracker(error, stackTrace)) {
            crashes_.captureError(report);
        }
    } catch (const std::exception &failure) {
        logger_.e(QStringLiteral("error report failed"), failure, kTag);
    }
    co_return;
}

QCoro::Task<void> AnalyticService::httpErrorAsync(QString text) {
    if (active_) {
        crashes_.addLogLine(QStringLiteral("http: ") + text);
    }
    co_return;
}

QCoro::Task<void> AnalyticService::authErrorAsync(toolkit::Value map) {
    if (!active_) {
        co_return;
    }
    // The keys are flat names that contain a dot, not paths into nested objects. A map that is not
    // an object, a missing key and a null member all read as "null", so the three log lines are
    // written in any case. Strings are taken directly to avoid the quotes dump() would add.
    const auto line = [&map](const char *key) {
        if (!map.is_object() || !map.contains(key) || map.at(key).is_null()) {
            return QStringLiteral("null");
        }
        const toolkit::Value &value = map.at(key);
        return value.is_string() ? toolkit::toQString(value.get<std::string>())
                                 : toolkit::toQString(value.dump());
    };
    crashes_.addLogLine(QStringLiteral("auth localizedDescription: ") +
                        line("error.localizedDescription"));
    crashes_.addLogLine(QStringLiteral("auth description: ") + line("error.description"));
    crashes_.addLogLine(QStringLiteral("auth debugDescription: ") + line("error.debugDescription"));
    co_return;
}

QCoro::Task<void> AnalyticService::crashAsync() {
    co_return;
}

// Names are read as Latin-1, so they should stay plain ASCII literals. A null value, the default
// for events without parameters, is replaced by an empty object before the task is spawned.
void AnalyticService::event(const char *name, toolkit::Value parameters) {
    utils::spawn(logEventAsync(QString::fromLatin1(name), parameters.is_null()
                                                              ? toolkit::Value::object()
                                                              : std::move(parameters)));
}

void AnalyticService::play() {
    event("audio_play");
}
void AnalyticService::pause() {
    event("audio_pause");
}
void AnalyticService::resumeAsync() {
    event("audio_resume");
}
void AnalyticService::stopAsync() {
    event("audio_stop");
}
void AnalyticService::forwardAsync() {
    event("audio_forward");
}
void AnalyticService::previousAsync() {
    event("audio_previous");
}
void AnalyticService::seekToAsync() {
    event("audio_seekTo");
}
void AnalyticService::setRepeat() {
    event("audio_setRepeat");
}
void AnalyticService::random() {
    event("pl_random");
}
void AnalyticService::openPlaylist() {
    event("pl_open");
}
void AnalyticService::openAlbum(const QString &id) {
    event("album_tap", {{"id", text(id)}});
}
void AnalyticService::openArtist(const QString &id) {
    event("artist_tap", {{"id", text(id)}});
}
void AnalyticService::song(const QString &isrc) {
    event("song_tap", {{"isrc", text(isrc)}});
}
// The event names do not follow the method names: like() sends "rating_love". Renaming a method is
// harmless to the collected data, while changing the string starts a different event.
void AnalyticService::like(const QString &isrc) {
    event("rating_love", {{"isrc", text(isrc)}});
}
void AnalyticService::disLike(const QString &isrc) {
    event("rating_disLike", {{"isrc", text(isrc)}});
}
void AnalyticService::deleteRating(const QString &isrc) {
    event("rating_delete", {{"isrc", text(isrc)}});
}
void AnalyticService::createNewCopy() {
    event("createNewCopy", toolkit::Value::object());
}
void AnalyticService::addToPlaylist() {
    event("addToPlaylist", toolkit::Value::object());
}
void AnalyticService::trialFinish() {
    event("trial_finish");
}
void AnalyticService::themeChange(bool isDark) {
    event("setting_theme", {{"isDark", boolText(isDark)}});
}
void AnalyticService::store(const QString &store) {
    event("setting_store", {{"store", text(store)}});
}
void AnalyticService::control(bool show) {
    event("setting_control", {{"show", boolText(show)}});
}
void AnalyticService::review(const QString &typeName) {
    event("review", {{"type", text(typeName)}});
}

void AnalyticService::sharedOpenSong(const QString &isrc, const QString &store) {
    event("shared_song", {{"isrc", text(isrc)}, {"store", text(store)}});
}
void AnalyticService::sharedOpenArtist(const QString &id, const QString &store) {
    event("shared_artist", {{"id", text(id)}, {"store", text(store)}});
}
void AnalyticService::sharedOpenAlbum(const QString &id, const QString &store) {
    event("shared_album", {{"id", text(id)}, {"store", text(store)}});
}
// The id is sent under "appleId" here, whereas the artist and album shares use "id".
void AnalyticService::sharedOpenPlaylist(const QString &id, const QString &store) {
    event("shared_playlist", {{"appleId", text(id)}, {"store", text(store)}});
}
// The number is sent as text, so a rating of -1 arrives as "-1".
void AnalyticService::sharedOpenRating(int rating, const QString &store) {
    event("shared_rating",
          {{"rating", toolkit::toStdString(QString::number(rating))}, {"store", text(store)}});
}
void AnalyticService::navigateToSource(const QString &id) {
    event("current_play_title", {{"id", text(id)}});
}
void AnalyticService::playAllAction(const QString &type) {
    event("play_all", {{"type", text(type)}});
}

// An absent link is sent as the text "null" rather than dropped, and it skips the redactor. A
// present link, even an empty one, passes through redactLink() before it is sent.
void AnalyticService::pushTap(const QString &link) {
    event("pushTap",
          {{"link", link.isNull() ? textOrNull(link) : text(ReportRedactor::redactLink(link))}});
}

void AnalyticService::showPush(const QString &title) {
    event("showPush", {{"title", textOrNull(title)}});
}

// The event part obeys the active flag through logEventAsync(), but captureError() is called
// directly, without that flag and without the error filter. It therefore needs its own try, since
// the one in logEventAsync() does not cover it. The report carries the response's shape as its
// message and no stack trace.
void AnalyticService::debugMessage(const toolkit::Value &data) {
    const QString shape = ReportRedactor::summarizeResponse(data);
    event("Recommendations_not_found", {{"data", toolkit::toStdString(shape)}});
    try {
        crashes_.captureError(ErrorReport{QStringLiteral("Exception"), shape, QString()});
    } catch (const std::exception &failure) {
        logger_.e(QStringLiteral("debug message report failed"), failure, kTag);
    }
}

} // namespace lirva::app::services::reporting
