/*
 * Turns a failed REST call into one exception type with a status, an optional code, a readable
 * detail and an optional snapshot. `fromApiException` parses the error body once, looks for each
 * part in order of preference and hands the results to the constructor. The constructor fills in a
 * default detail and renders the text that `what()` returns.
 */
#include "app/shared_playback/shared_playback_http_exception.h"

#include "api/client/api_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QRegularExpression>

namespace lirva::app::shared_playback {

namespace {

const QString kRequestFailed = QStringLiteral("Share playback request failed");

// Tells a code from a sentence: "session_closed" passes, while "Session closed" and an empty text
// do not.
bool isLowerSnake(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    return pattern.match(text).hasMatch();
}

// Accepts a null map, so the lookups below need no check of their own when the body is no object
// or has no extensions.
std::optional<QString> memberText(const Json *map, const char *key) {
    if (map == nullptr) {
        return std::nullopt;
    }
    return decode::text(*map, key);
}

} // namespace

SharedPlaybackHttpException::SharedPlaybackHttpException(bool network, int statusCode,
                                                         std::optional<QString> code,
                                                         QString detail,
                                                         PlaybackSnapshotPtr snapshot)
    : services::common::SharedPlaybackHttpException(network, statusCode, code.value_or(QString()),
                                                    detail.isEmpty() ? kRequestFailed : detail)
    , m_hasCode(code.has_value())
    , m_snapshot(std::move(snapshot)) {
    // Comes last, since `toString()` reads the code, the flag and the detail. The bytes are kept
    // because `what()` hands out a pointer into them.
    m_what = toString().toUtf8();
}

// The base stores a missing code as an empty string; the flag keeps it apart from a code that was
// sent empty.
std::optional<QString> SharedPlaybackHttpException::errorCode() const {
    return m_hasCode ? std::optional<QString>(code) : std::nullopt;
}

QString SharedPlaybackHttpException::toString() const {
    return QStringLiteral("SharedPlaybackHttpException(") + QString::number(status()) +
           QStringLiteral(", ") + (m_hasCode ? code : QStringLiteral("null")) +
           QStringLiteral("): ") + detail;
}

SharedPlaybackHttpException
SharedPlaybackHttpException::fromApiException(const api::client::ApiException &error) {
    QString body = error.message().trimmed();
    Json parsed;
    bool valid = true;
    try {
        parsed = utils::BoundedJson::parse(body);
    } catch (const Json::exception &) {
        valid = false;
    }
    // This and the pointers below point into `parsed`, which must outlive them.
    const Json *map = valid && parsed.is_object() ? &parsed : nullptr;
    const Json *extensions = nullptr;
    if (map != nullptr) {
        const auto found = map->find("extensions");
        if (found != map->end() && found->is_object()) {
            extensions = &*found;
        }
    }
    const Json *rawSnapshot = nullptr;
    if (map != nullptr) {
        const auto found = map->find("snapshot");
        if (found != map->end() && !found->is_null()) {
            rawSnapshot = &*found;
        }
    }
    // The extensions are asked only when the top level has no snapshot or a null one.
    if (rawSnapshot == nullptr && extensions != nullptr) {
        const auto found = extensions->find("snapshot");
        if (found != extensions->end() && !found->is_null()) {
            rawSnapshot = &*found;
        }
    }
    // A JSON string is unwrapped before the code is looked for: the body "host_replaced" in quotes
    // gives host_replaced as code and detail alike.
    if (valid && parsed.is_string()) {
        body = QString::fromStdString(parsed.get<std::string>()).trimmed();
    }
    std::optional<QString> title = memberText(map, "title");
    if (title) {
        title = title->trimmed();
    }
    const std::optional<QString> rawCode =
        map == nullptr && isLowerSnake(body) ? std::optional<QString>(body) : std::nullopt;
    const std::optional<QString> titleCode =
        title && isLowerSnake(*title) ? title : std::optional<QString>();
    // An explicit code wins over one in the extensions, then comes a title shaped like a code,
    // then a bare body.
    std::optional<QString> code = memberText(map, "code");
    if (!code) {
        code = memberText(extensions, "code");
    }
    if (!code) {
        code = titleCode ? titleCode : rawCode;
    }
    QString detail;
    if (const auto mapDetail = memberText(map, "detail")) {
        detail = *mapDetail;
    } else if (title) {
        detail = *title;
    } else if (body.isEmpty()) {
        detail = kRequestFailed;
    } else {
        detail = body;
    }
    PlaybackSnapshotPtr snapshot;
    if (rawSnapshot != nullptr && rawSnapshot->is_object()) {
        try {
            snapshot =
                std::make_shared<const PlaybackSnapshot>(PlaybackSnapshot::fromJson(*rawSnapshot));
        } catch (const SharedPlaybackTypeError &) {
            // A snapshot that cannot be read is left out: the answer's status
            // and code still say what went wrong.
        }
    }
    // An error that wraps another one counts as a network failure.
    return SharedPlaybackHttpException(static_cast<bool>(error.innerException()),
                                       static_cast<int>(error.code()), std::move(code),
                                       std::move(detail), std::move(snapshot));
}

} // namespace lirva::app::shared_playback
