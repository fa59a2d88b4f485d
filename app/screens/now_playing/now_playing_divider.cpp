/*
 * Fixes the line's short side to the given thickness, leaves its length to the surrounding layout,
 * and reads the divider colour at paint time, so a repaint is enough to recolour it.
 */
#include "app/screens/now_playing/now_playing_divider.h"

#include "app/ui/theme/custom_theme.h"

#include <QtGui/QPainter>

namespace lirva::app::screens::now_playing {

NowPlayingDivider::NowPlayingDivider(ui::UiContext ui, bool vertical, int thickness,
                                     QWidget *parent)
    : QWidget(parent), ui_(ui) {
    if (vertical) {
        setFixedWidth(thickness);
    } else {
        setFixedHeight(thickness);
    }
}

void NowPlayingDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ui_.theme.theme().divider);
}

} // namespace lirva::app::screens::now_playing
