#pragma once

#include "app/services/common/shared_playback_engine.h"
#include "app/shared_playback/shared_playback_models.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::api::client {
class ApiException;
}

namespace lirva::app::shared_playback {

// The one error of every shared-playback REST call: the backend's lower_snake
// code, a readable detail (never empty), whether the request failed before
// any status arrived, and on conflicts the server's current snapshot.
// Playback catches it through its base.
class SharedPlaybackHttpException : public services::common::SharedPlaybackHttpException {
public:
    SharedPlaybackHttpException(bool network, int statusCode, std::optional<QString> code,
                                QString detail, PlaybackSnapshotPtr snapshot = {});

    // Reads the error body in its four forms: plain lower_snake text, a JSON
    // string, a problem object ("title", "detail", "code", "extensions" with
    // "code" and "snapshot") and nothing.
    [[nodiscard]] static SharedPlaybackHttpException
    fromApiException(const api::client::ApiException &error);

    [[nodiscard]] int status() const { return statusCode.value_or(0); }
    // None when the body named no code.
    [[nodiscard]] std::optional<QString> errorCode() const;
    [[nodiscard]] const PlaybackSnapshotPtr &snapshot() const { return m_snapshot; }
    // "SharedPlaybackHttpException(<status>, <code>): <detail>".
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    bool m_hasCode;
    PlaybackSnapshotPtr m_snapshot;
    QByteArray m_what;
};

} // namespace lirva::app::shared_playback
