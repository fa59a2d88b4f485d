#pragma once

#include "host/remote/media_key_event.h"
#include "host/remote/remote_media_key_monitor.h"

#include <QtCore/QObject>

#include <optional>

class QKeyEvent;

namespace lirva::host::remote {

// The media keys that reach the program's own window as key events (the
// desktop sends them to the focused window when no media player takes
// them), in the packed form. None for any other key.
[[nodiscard]] std::optional<MediaKeyEvent> mediaKeyEventFrom(const QKeyEvent &event);

// Installed on the application while capture runs: media-key events of the
// focused window go to the handler, and are consumed when it says so.
class MediaKeyEventFilter : public QObject {
    Q_OBJECT
public:
    explicit MediaKeyEventFilter(MediaKeyHandler handler, QObject *parent = nullptr)
        : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MediaKeyHandler m_handler;
};

} // namespace lirva::host::remote
