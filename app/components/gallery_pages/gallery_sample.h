#pragma once

#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace lirva::app::components::gallery_pages {

// A sample text in the reading direction of the page it is built on: a
// right-to-left page shows Arabic, as the app would for its readers, so
// that mirroring is judged on the script it is made for.
inline QString gallerySample(const QWidget *host, const char *english, const char *arabic) {
    return host->layoutDirection() == Qt::RightToLeft ? QString::fromUtf8(arabic)
                                                      : QString::fromUtf8(english);
}

// A section label's margins on a gallery page: at the page's inset, one
// section gap above, one label gap below.
inline QMargins gallerySectionLabelMargins() {
    return {0, ui::theme::kit::page.sectionGap, 0, ui::theme::kit::page.labelGap};
}

} // namespace lirva::app::components::gallery_pages
