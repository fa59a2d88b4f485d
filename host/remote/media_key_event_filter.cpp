/*
 * Turns the media keys among Qt key events into packed MediaKeyEvent values and offers each to a
 * handler, whose answer decides whether the event goes on. mediaKeyEventFrom() does the mapping,
 * and eventFilter() calls it for presses and releases alone; other events and other keys pass
 * through.
 */
#include "host/remote/media_key_event_filter.h"

#include <QtGui/QKeyEvent>

namespace lirva::host::remote {

std::optional<MediaKeyEvent> mediaKeyEventFrom(const QKeyEvent &event) {
    std::optional<quint16> keyCode;
    switch (event.key()) {
    case Qt::Key_VolumeUp:
        keyCode = media_key::kSoundUp;
        break;
    case Qt::Key_VolumeDown:
        keyCode = media_key::kSoundDown;
        break;
    case Qt::Key_VolumeMute:
        keyCode = media_key::kMute;
        break;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        keyCode = media_key::kPlay;
        break;
    case Qt::Key_MediaNext:
        keyCode = media_key::kNext;
        break;
    case Qt::Key_MediaPrevious:
        keyCode = media_key::kPrevious;
        break;
    case Qt::Key_AudioForward:
        keyCode = media_key::kFast;
        break;
    case Qt::Key_AudioRewind:
        keyCode = media_key::kRewind;
        break;
    default:
        return std::nullopt;
    }
    quint64 flags = 0;
    if (event.modifiers().testFlag(Qt::ShiftModifier)) {
        flags |= MediaKeyEvent::kShiftFlag;
    }
    if (event.modifiers().testFlag(Qt::AltModifier)) {
        flags |= MediaKeyEvent::kOptionFlag;
    }
    const quint8 keyState =
        event.type() == QEvent::KeyPress ? MediaKeyEvent::kKeyDown : MediaKeyEvent::kKeyUp;
    // A first press of the play key packs to 0x100A00: 16 shifted left by 16, plus 0x0A shifted
    // left by 8. An auto-repeat also sets bit 0, giving 0x100A01.
    return MediaKeyEvent::pack(*keyCode, keyState, event.isAutoRepeat(), flags);
}

bool MediaKeyEventFilter::eventFilter(QObject *watched, QEvent *event) {
    if (m_handler && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (const auto packed = mediaKeyEventFrom(*static_cast<QKeyEvent *>(event))) {
            // An empty answer consumes the event. A returned event only lets the original through;
            // its contents are not used.
            if (!m_handler(*packed)) {
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lirva::host::remote
