/*
 * Paints wrapped text with its shadows, and the explicit mark, for cards that lie over artwork.
 * layoutLines breaks the text for a width, and both the height questions and paintEvent go through
 * it, so the lines measured are the lines drawn. The make functions choose the style, line limit
 * and shadow box, and two of them can return null, which callers must expect. The explicit mark
 * reads its theme at each paint, so a theme change needs no more than a repaint.
 */
#include "app/components/cards/resource_lines.h"

#include "app/apple/common/resource_values.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/shadow_lists.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

ShadowedText::ShadowedText(const QString &text, ui::DecoratedTextStyle style, int maxLines,
                           bool shadowBox, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(std::move(style))
    , m_maxLines(maxLines)
    , m_shadowBox(shadowBox) {
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ensureShadowBox();
}

// Runs from the constructor and again on each parent change, because a view made without a parent
// can get its halo only later; m_halo keeps a second one from being made.
void ShadowedText::ensureShadowBox() {
    // The soft shadow spreads far past the text: it is painted on the
    // parent, which a view of its own cannot do.
    if (m_shadowBox && m_halo == nullptr && parentWidget() != nullptr) {
        auto *halo = new ui::ShadowBoxHalo(this, UiKitRolesB::kCardRadius, ui::Constants::shadow());
        // Text over artwork lies on a tile rounded like every artwork.
        halo->setParentCornerRadius(UiKitRolesB::kCardRadius);
        m_halo = halo;
    }
}

bool ShadowedText::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) {
        ensureShadowBox();
    }
    return QWidget::event(event);
}

QFont ShadowedText::textFont() const {
    return m_style.style.font(font().family());
}

std::vector<QString> ShadowedText::layoutLines(int width) const {
    std::vector<QString> lines;
    if (m_text.isEmpty() || width <= 0) {
        return lines;
    }
    const QFont f = textFont();
    QTextLayout layout(m_text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // All lines are broken first, because whether the last allowed one needs an ellipsis depends
    // on another line following it.
    std::vector<std::pair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const QFontMetricsF metrics(f);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // With a limit of 2 and text that breaks into 4 lines, the first is kept and the second
        // becomes the elided rest; with exactly 2 lines nothing is cut. A limit of 0 makes last
        // false throughout.
        const bool last = m_maxLines > 0 && static_cast<int>(i) + 1 == m_maxLines;
        if (last && i + 1 < spans.size()) {
            // The rest of the text on the last allowed line, cut with an ellipsis.
            lines.push_back(
                metrics.elidedText(m_text.mid(spans[i].first).simplified(), Qt::ElideRight, width));
            break;
        }
        // Drops the space left at a break, which would push centred or right-aligned lines off
        // their place.
        lines.push_back(m_text.mid(spans[i].first, spans[i].second).trimmed());
    }
    return lines;
}

void ShadowedText::setColor(const QColor &color) {
    m_style.color = color;
    update();
}

void ShadowedText::setTextAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void ShadowedText::setReservedLines(int lines) {
    m_reservedLines = lines;
    // Reserved lines change the height, so the layout must ask again; colour and alignment need
    // just a repaint.
    updateGeometry();
}

int ShadowedText::lineCount(int width) const {
    return static_cast<int>(layoutLines(width).size());
}

int ShadowedText::heightForWidth(int width) const {
    // Empty text still takes one line. With 2 lines reserved and 1 used the height is 2 lines,
    // rounded up after the product: 2 * 16.4 gives 33.
    const int lines = std::max({1, m_reservedLines, lineCount(width)});
    return qCeil(lines * QFontMetricsF(textFont()).lineSpacing());
}

QSize ShadowedText::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    // One extra pixel gives slack, so that rounding does not make the text wrap at its own
    // preferred width.
    const int full = qCeil(metrics.horizontalAdvance(m_text)) + 1;
    return {full, heightForWidth(full)};
}

QSize ShadowedText::minimumSizeHint() const {
    // A width of 0 lets a layout squeeze the text, which then wraps or elides instead of holding
    // the row open.
    return {0, qCeil(QFontMetricsF(textFont()).lineSpacing())};
}

void ShadowedText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = textFont();
    painter.setFont(f);
    const qreal lineHeight = QFontMetricsF(f).lineSpacing();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), m_alignment);
    qreal y = 0;
    for (const QString &line : layoutLines(width())) {
        const QRectF box(0, y, width(), lineHeight);
        // The halo: the text nudged a fraction of a pixel each way in the
        // shadow colour, which is what the tiny blurred offsets amount to.
        for (const ui::TextShadow &shadow : m_style.shadows) {
            painter.setPen(shadow.color);
            painter.drawText(box.translated(shadow.offset), int(align | Qt::AlignVCenter), line);
        }
        // Drawn after the shadows so that they stay beneath the text.
        painter.setPen(m_style.color);
        painter.drawText(box, int(align | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

ShadowedText *CuratorName::make(const ui::theme::CustomTheme &theme,
                                const std::optional<QString> &name, const apple::Artwork *artwork,
                                QWidget *parent) {
    if (!name) {
        return nullptr;
    }
    ui::DecoratedTextStyle style = ui::XTheme(theme.theme()).curatorTextStyle(artwork);
    // Replaces the colour from the style, whatever the artwork gave.
    style.color = UiKitRolesB::onArtwork();
    auto *view = new ShadowedText(*name, std::move(style), 2, true, parent);
    view->setObjectName(QStringLiteral("curator_name"));
    return view;
}

ShadowedText *Description::make(const ui::theme::CustomTheme &theme,
                                const std::optional<QString> &text, const apple::Artwork *artwork,
                                std::optional<QColor> colour, bool onImage, QWidget *parent) {
    ui::DecoratedTextStyle style = ui::XTheme(theme.theme()).descriptionTextStyle(artwork, onImage);
    if (colour) {
        style.color = *colour;
    }
    // Missing text still makes a view, one empty line high, where CuratorName gives null. The 0
    // lifts the line limit.
    auto *view = new ShadowedText(text.value_or(QString()), std::move(style), 0, onImage, parent);
    view->setObjectName(QStringLiteral("description"));
    return view;
}

// Keeps a reference to the theme, so the theme must outlive the widget.
ExplicitContent::ExplicitContent(const ui::theme::CustomTheme &theme, bool onImage, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_onImage(onImage) {
    ui::installKitAccessibility();
    setObjectName(QStringLiteral("explicit_content_icon"));
    const QString label = l10n::CustomLocalization().explicit_();
    setAccessibleName(label);
    setToolTip(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

ExplicitContent *ExplicitContent::make(const ui::theme::CustomTheme &theme, bool isExplicit,
                                       bool onImage, QWidget *parent) {
    return isExplicit ? new ExplicitContent(theme, onImage, parent) : nullptr;
}

std::optional<QColor> ExplicitContent::haloBase(bool darkTheme, bool onImage) {
    if (darkTheme || onImage) {
        return QColor(Qt::white);
    }
    // None leaves the choice of colour to iconShadow.
    return std::nullopt;
}

QSize ExplicitContent::sizeHint() const {
    return {UiKitRolesB::kExplicitGlyph, UiKitRolesB::kExplicitGlyph};
}

void ExplicitContent::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    std::vector<GlyphShadow> halo;
    for (const ui::BoxShadow &shadow :
         ui::Constants::iconShadow(haloBase(m_theme.theme().isDark(), m_onImage))) {
        halo.push_back({shadow.color, shadow.offset, shadow.blur, shadow.spread});
    }
    const int edge = UiKitRolesB::kExplicitGlyph;
    // Centres the glyph when the widget is larger; dividing by 2.0 keeps half pixels, so a glyph
    // of 24 in a width of 25 starts at 0.5.
    const QRectF box((width() - edge) / 2.0, (height() - edge) / 2.0, edge, edge);
    paintGlyph(painter, box, Glyph::explicitMark, UiKitRolesB::explicitGlyph(m_theme.theme()),
               halo);
}

} // namespace lirva::app::components::cards
