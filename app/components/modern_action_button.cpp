#include "app/components/modern_action_button.h"

#include "app/components/lirva_icon.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

namespace {

// The pill's proportions: the icon buttons' height and radius, padded like
// the panels' actions.
struct ActionButtonStyle {
    int sidePadding = 20;
    int glyph = 20;
    int glyphGap = 8;
    double hoverTint = 0.08; // the label's colour over the fill
    // Disabled: a faint veil of the text colour, the label in the
    // theme's disabled tone.
    double disabledFill = 0.12;
};
constexpr ActionButtonStyle kActionButton{};

} // namespace

ModernActionButton::ModernActionButton(ui::UiContext ui, const QString &label,
                                       std::optional<Glyph> glyph, Handler action,
                                       const QString &key, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    setObjectName(key.isEmpty() ? QStringLiteral("modern_action_button") : key);
    setSemanticLabel(label);
    setCornerRadius(kit::iconButton.radius);
    setFixedHeight(kit::iconButton.box);
    setInset(QMargins(kActionButton.sidePadding, 0, kActionButton.sidePadding, 0));
    auto *row = new QWidget(this);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = ui::marginlessRow(row, kActionButton.glyphGap);
    if (glyph) {
        glyph_ = new LirvaIcon(*glyph, kActionButton.glyph, {}, row);
        layout->addWidget(glyph_, 0, Qt::AlignVCenter);
    }
    label_ = new QLabel(label, row);
    label_->setObjectName(QStringLiteral("modern_action_button_label"));
    layout->addWidget(label_, 0, Qt::AlignVCenter);
    setChild(row);
    setOnTap(std::move(action));
    applyTheme();
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

QString ModernActionButton::label() const {
    return label_->text();
}

QSize ModernActionButton::sizeHint() const {
    const int glyphWidth = glyph_ != nullptr ? kActionButton.glyph + kActionButton.glyphGap : 0;
    const int text = label_->fontMetrics().horizontalAdvance(label_->text());
    return {2 * kActionButton.sidePadding + glyphWidth + text + 1, kit::iconButton.box};
}

void ModernActionButton::changeEvent(QEvent *event) {
    AppleInteractiveSurface::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        applyTheme();
    }
}

void ModernActionButton::applyTheme() {
    const auto &colors = ui().theme.colors();
    // The tonal pair of the primary colour: its label keeps well above 4.5:1
    // in both themes, where white on the brand pink would not. A button that
    // cannot be pressed does not look as if it could.
    const bool enabled = isEnabled();
    const QColor fill = enabled ? colors.primaryContainer
                                : ui::theme::faded(colors.onSurface, kActionButton.disabledFill);
    const QColor ink = enabled ? colors.onPrimaryContainer : ui().theme.theme().disabledLabel;
    setIdleFill(fill);
    // Hovered, the fill leans a little towards the label's colour.
    const double k = kActionButton.hoverTint;
    setHoverFill(QColor::fromRgbF(fill.redF() * (1 - k) + ink.redF() * k,
                                  fill.greenF() * (1 - k) + ink.greenF() * k,
                                  fill.blueF() * (1 - k) + ink.blueF() * k));
    const auto &t = ui().theme.theme();
    label_->setFont(t.font(t.text.labelLarge));
    ui::setTextColor(*label_, ink);
    if (glyph_ != nullptr) {
        glyph_->setColor(ink);
    }
    updateGeometry();
}

} // namespace lirva::app::components
