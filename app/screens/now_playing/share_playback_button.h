#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

class QWidget;

namespace lirva::app::components {
class BaseIconButton;
}

namespace lirva::app::screens::now_playing {

// Inviting others to listen along, in the mini player and the now-playing
// toolbars. Sessions are created on the shared-listening screens; until this
// computer has them the button is shown disabled with the reason, so the
// place is learned and nothing fails. `dense` is the narrow bar's smaller
// glyph.
[[nodiscard]] components::BaseIconButton *
makeSharePlaybackButton(ui::UiContext ui, bool dense, const QString &key, QWidget *parent);

} // namespace lirva::app::screens::now_playing
