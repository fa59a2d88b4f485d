#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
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
    // A song list follows the picks from now on while `context` lives: each
    // key reaches `goToSong`; a pick without a key scrolls nowhere.
    void follow(QObject *context, std::function<void(const QString &isrcKey)> goToSong) {
        connect(this, &PlayStore::stream, context,
                [goToSong = std::move(goToSong)](const std::optional<QString> &isrcKey) {
                    if (isrcKey && goToSong) {
                        goToSong(*isrcKey);
                    }
                });
    }

signals:
    void stream(const std::optional<QString> &isrcKey);
};

} // namespace lirva::app::playback
