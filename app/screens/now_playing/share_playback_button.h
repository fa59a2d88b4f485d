#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace lirva::app::components {
class BaseIconButton;
}

namespace lirva::app::screens::now_playing {

// Inviting others to listen along, in the mini player and the now-playing
// toolbars. Without the shared-listening feature (a player made without its
// factory) the button is shown disabled with the reason, so the place is
// learned and nothing fails. `dense` is the narrow bar's smaller glyph.
[[nodiscard]] components::BaseIconButton *
makeSharePlaybackButton(ui::UiContext ui, bool dense, const QString &key, QWidget *parent);

// Where the player puts a share-playback button and how it looks there.
struct SharePlaybackPlacement {
    bool dense = false;
    bool showSessionLabel = false;
    bool pulseWhileBusy = false;
    QString key;
};
// Makes the shared-listening button for a placement (the composition root
// supplies it with the share-link bloc and its actions).
using SharePlaybackFactory =
    std::function<QWidget *(const SharePlaybackPlacement &placement, QWidget *parent)>;
// The factory's button, or without a factory the disabled stand-in above.
[[nodiscard]] QWidget *placeSharePlaybackButton(ui::UiContext ui,
                                                const SharePlaybackFactory &factory,
                                                const SharePlaybackPlacement &placement,
                                                QWidget *parent);

} // namespace lirva::app::screens::now_playing
