#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::playback {

// Scroll-to-song requests from the mini player to the song lists that are
// shown: the ISRC key of the song picked (none when it has no ISRC). A
// listener hears only the keys published after it connected; nothing is
// replayed. One for the process.
class PlayStore final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void navigate(const std::optional<QString> &isrcKey) { emit stream(isrcKey); }

signals:
    void stream(const std::optional<QString> &isrcKey);
};

} // namespace lirva::app::playback
