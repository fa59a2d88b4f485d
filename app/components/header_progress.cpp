/*
 * Paints a header's progress line from three values the owner pushes in: the share done and two
 * ready-made clock texts. `setProgress` stores them and asks for a repaint only when one of them
 * changed. `paintEvent` works out all geometry afresh from the contents rectangle, the theme and
 * the layout direction, so a theme change needs nothing more than a repaint.
 */
#include "app/components/header_progress.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_e.h"

#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

HeaderProgress::HeaderProgress(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void HeaderProgress::setProgress(double share, QString elapsed, QString remaining) {
    // Clamped before the compare, so 1.2 coming after 1.0 counts as no change and costs no
    // repaint.
    share = std::clamp(share, 0.0, 1.0);
    if (share == share_ && elapsed == elapsed_ && remaining == remaining_) {
        return;
    }
    share_ = share;
    elapsed_ = std::move(elapsed);
    remaining_ = std::move(remaining);
    update();
}

void HeaderProgress::paintEvent(QPaintEvent *) {
    const auto &theme = ui_.theme.theme();
    const auto &st = kit::headerProgress;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = contentsRect();
    const QRectF track(inner.x(), inner.y(), inner.width(), st.barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::theme::faded(theme.colors.onSurface, st.trackOpacity));
    painter.drawRoundedRect(track, st.radius, st.radius);
    QRectF done = track;
    done.setWidth(track.width() * share_);
    // Right to left, the filled part keeps its width and moves to the far end: on a 200 px track
    // at a share of 0.25 it covers 150 to 200 instead of 0 to 50.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (rtl) {
        done.moveRight(track.right());
    }
    painter.setBrush(theme.colors.primary);
    painter.drawRoundedRect(done, st.radius, st.radius);
    painter.setFont(theme.font(theme.text.labelMedium));
    painter.setPen(theme.hint);
    // Both clocks share this one rectangle, the height the bar leaves free; only their alignment
    // keeps them apart.
    const QRect labels(inner.x(), inner.y() + st.barHeight, inner.width(),
                       inner.height() - st.barHeight);
    // The clocks read left to right in any language ("-2:50", not "2:50-");
    // only their places mirror.
    QTextOption elapsed(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (rtl ? Qt::AlignRight : Qt::AlignLeft));
    elapsed.setTextDirection(Qt::LeftToRight);
    QTextOption remaining(Qt::AlignAbsolute | Qt::AlignVCenter |
                          (rtl ? Qt::AlignLeft : Qt::AlignRight));
    remaining.setTextDirection(Qt::LeftToRight);
    painter.drawText(QRectF(labels), elapsed_, elapsed);
    painter.drawText(QRectF(labels), remaining_, remaining);
}

} // namespace lirva::app::components
