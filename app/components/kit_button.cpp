/*
 * Builds a pill-shaped text button on AppleInteractiveSurface, with a centred QLabel as its
 * content. The constructor sets the geometry and the tap handler once; applyTheme() sets font and
 * colours and runs again at each themeChanged.
 */
#include "app/components/kit_button.h"

#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace lirva::app::components {

namespace kit = ui::theme::kit;

KitButton::KitButton(ui::UiContext ui, const QString &label, Kind kind, Handler onTap,
                     QWidget *parent)
    : AppleInteractiveSurface(ui, parent), kind_(kind) {
    setAlwaysButton();
    label_ = new QLabel(label, this);
    label_->setAlignment(Qt::AlignCenter);
    setChild(label_);
    setInset(QMargins(kit::button.padding, 0, kit::button.padding, 0));
    // Half the height as radius turns both ends into half circles: a height of 44 gives 22.
    setCornerRadius(kit::button.height / 2.0);
    setMinimumExtent({kit::button.height, kit::button.height});
    setFixedHeight(kit::button.height);
    setSemanticLabel(label);
    setOnTap(std::move(onTap));
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString KitButton::label() const {
    return label_->text();
}

void KitButton::applyTheme() {
    const auto &t = ui().theme.theme();
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::Bold;
    label_->setFont(t.font(style));
    // The palette is copied, changed in its text role and set back, so the label's other roles
    // keep their values.
    QPalette palette = label_->palette();
    if (kind_ == Kind::filled) {
        palette.setColor(QPalette::WindowText, t.colors.onPrimary);
        setIdleFill(t.colors.primary);
        // Mixed from both theme colours, so the hover tone has to be worked out again for each
        // theme.
        setHoverFill(ui::theme::blendOver(
            ui::theme::faded(t.colors.onPrimary, kit::button.hoverVeil), t.colors.primary));
    } else {
        palette.setColor(QPalette::WindowText, t.primaryText);
        setIdleBorder(t.colors.outline);
    }
    label_->setPalette(palette);
}

} // namespace lirva::app::components
