#pragma once

#include "app/ui/ui_context.h"

class QWidget;

namespace lirva::app::screens::gallery {

// The invitation's sheets on the shared-listening page: create (also with a
// refused name) and rename; the playback history loading, failed, empty and
// with every kind of track.
void addShareLinkSheetRows(QWidget *host, ui::UiContext ui);

} // namespace lirva::app::screens::gallery
