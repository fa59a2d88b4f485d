/*
 * Paints a title by hand and reports long presses on it. The setters store a value and ask for a
 * repaint; paintEvent then breaks the text into as many lines as the current progress allows and
 * draws them centred vertically, with a shadow pass first while the title is not collapsed. The
 * mouse handlers time a press with the scheduler's monotonic clock and emit a signal on release,
 * leaving the copying to whoever is connected.
 */
#include "app/components/resource_header/resource_name.h"

#include "app/components/resource_header/resource_header_style.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/scheduler.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace lirva::app::components::resource_header {
namespace {

constexpr int kResourceNameLongPressMs = 500;

// The text laid out in at most `lines` lines within `width`, the last one
// elided.
QStringList resourceNameLines(const QString &text, const QFont &font, int width, int lines) {
    QStringList result;
    const QFontMetrics metrics(font);
    if (lines <= 1) {
        // One line needs no line breaking; eliding alone fits it to the width.
        result.push_back(metrics.elidedText(text, Qt::ElideRight, width));
        return result;
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    // Only the first `lines` - 1 lines are broken by the layout. With two lines, one comes from
    // here and all the remaining text goes into the elided one below.
    while (result.size() < lines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        result.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Skipped when the text already fitted, so a short title gives one line and is centred as one.
    if (consumed < text.size()) {
        result.push_back(metrics.elidedText(text.mid(consumed).trimmed(), Qt::ElideRight, width));
    }
    // Trimming can leave a line empty; dropping it keeps it out of the text height.
    result.removeAll(QString());
    return result;
}

} // namespace

ResourceName::ResourceName(ui::UiContext ui, QWidget *parent) : QWidget(parent), m_ui(ui) {
    setObjectName(QStringLiteral("resource_name"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void ResourceName::setText(const QString &text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    // The size hint depends on the text, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

void ResourceName::setArtwork(std::optional<apple::Artwork> artwork) {
    m_artwork = std::move(artwork);
    update();
}

void ResourceName::setProgress(double progress) {
    // qFuzzyCompare is relative and does not work against 0; adding 1 to both sides moves the 0..1
    // range away from it.
    if (qFuzzyCompare(progress + 1, m_progress + 1)) {
        return;
    }
    m_progress = progress;
    update();
}

void ResourceName::setFadeOpacity(double opacity) {
    if (qFuzzyCompare(opacity + 1, m_opacity + 1)) {
        return;
    }
    m_opacity = opacity;
    update();
}

bool ResourceName::collapsed() const {
    // This threshold is 0.5, while the second line is given up as soon as progress exceeds 0. At
    // 0.3 the title is therefore one line, still white and shadowed.
    return m_progress >= kResourceHeader.titleCollapsedFrom;
}

QColor ResourceName::textColor() const {
    return collapsed() ? m_ui.theme.colors().onSurface : QColor(Qt::white);
}

QFont ResourceName::titleFont() const {
    const auto &theme = m_ui.theme.theme();
    return theme.font(theme.text.headlineSmall);
}

QSize ResourceName::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    // Always asks for two lines of height, so the hint does not change with progress.
    return {metrics.horizontalAdvance(m_text) + 24, metrics.lineSpacing() * 2 + 8};
}

void ResourceName::paintEvent(QPaintEvent *) {
    if (m_text.isEmpty() || m_opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    const int inset = 0;
    const int width = std::max(0, this->width() - 2 * inset);
    const QStringList lines = resourceNameLines(m_text, font, width, maximumLines());
    const int textHeight = metrics.lineSpacing() * static_cast<int>(lines.size());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int top = (height() - textHeight) / 2;
    painter.setFont(font);
    if (!collapsed()) {
        // Over artwork the title carries a soft dark shadow.
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.35f));
        // drawText takes the baseline, hence the ascent; the extra pixel puts the shadow just
        // below the text.
        int shadowY = top + metrics.ascent() + 1;
        for (const QString &line : lines) {
            const int lineWidth = metrics.horizontalAdvance(line);
            // Each line is placed by its own width, so in a right-to-left layout they all end at
            // the right edge.
            const int x = rtl ? this->width() - inset - lineWidth : inset;
            painter.drawText(QPoint(x, shadowY), line);
            shadowY += metrics.lineSpacing();
        }
    }
    painter.setPen(textColor());
    int y = top + metrics.ascent();
    for (const QString &line : lines) {
        const int lineWidth = metrics.horizontalAdvance(line);
        const int x = rtl ? this->width() - inset - lineWidth : inset;
        painter.drawText(QPoint(x, y), line);
        y += metrics.lineSpacing();
    }
}

void ResourceName::mousePressEvent(QMouseEvent *event) {
    m_pressedAt = m_ui.scheduler.monotonicMs();
    event->accept();
}

void ResourceName::mouseReleaseEvent(QMouseEvent *event) {
    // The duration is checked only here, so holding the button emits nothing until it is released;
    // -1 means that no press is pending.
    if (m_pressedAt >= 0 &&
        m_ui.scheduler.monotonicMs() - m_pressedAt >= kResourceNameLongPressMs) {
        emit copyRequested(m_text);
    }
    m_pressedAt = -1;
    event->accept();
}

} // namespace lirva::app::components::resource_header
