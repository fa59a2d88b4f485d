/*
 * Sets up a fixed-size brand-mark button whose tap starts playResourceGroupAsync() with the stored
 * name, type and resources.
 */
#include "app/components/play_icon_button.h"

#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/icon_button_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/spawn.h"

namespace lirva::app::components {

namespace kit = ui::theme::kit;

PlayIconButton::PlayIconButton(ui::UiContext ui, ResourceGroupPlayback *playback, QString name,
                               QString type, std::optional<ResourceList> resources, QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , playback_(playback)
    , name_(std::move(name))
    , type_(std::move(type))
    , resources_(std::move(resources)) {
    setObjectName(QStringLiteral("play_icon_button"));
    auto *glyph = new LirvaIcon(Glyph::brandMark, kit::iconButton.glyph,
                                ui::theme::UiKitColors::of(ui.theme.brightness()).brand, this);
    setChild(glyph);
    setFixedSize(kit::iconButton.box, kit::iconButton.box);
    setCornerRadius(kit::iconButton.radius);
    const QString label = l10n::CustomLocalization().play();
    setSemanticLabel(label);
    setTooltipText(label);
    setHoverFill(ui::LirvaIconButtonStyle::hover(ui.theme.colors()));
    // The surface was given a plain colour, so it has to be fetched anew when the theme changes.
    // The constructor's parameter hides the ui() accessor, hence this->ui().
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this,
            [this] { setHoverFill(ui::LirvaIconButtonStyle::hover(this->ui().theme.colors())); });
    // Only an absent list leaves the button without a tap handler; an empty one gets the handler,
    // and playResourceGroupAsync() then returns at once.
    if (!resources_) {
        return;
    }
    // The button passes itself as the view, so songs that arrive after its destruction are not
    // played. Name, resources and type are taken by value and outlive it.
    setOnTap([this] {
        utils::spawn(
            playResourceGroupAsync(QPointer<QObject>(this), playback_, name_, *resources_, type_));
    });
}

} // namespace lirva::app::components
