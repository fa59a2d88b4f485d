/*
 * Configures the shared icon button for four app bar jobs: settings, notifications, sharing and
 * copying. Each constructor hands the base a glyph, a localized label, an object name and a tap
 * handler, and the base runs the tap. Three then adjust the result: settings claims the double
 * tap, sharing adds a second step to the tap, and copying replaces the accessible name the base
 * took from the label.
 */
#include "app/components/app_bar_buttons.h"

#include "app/l10n/custom_localization.h"
#include "utils/spawn.h"

namespace lirva::app::components {

// With a double-tap handler installed, the second click of a quick pair no longer counts as
// another tap, so `openSettings` runs once for the pair.
SettingsIconButton::SettingsIconButton(ui::UiContext ui, Handler openSettings, QWidget *parent)
    : BaseIconButton(ui, Glyph::settings, l10n::CustomLocalization().navSettings(),
                     IconButtonOptions{.action = std::move(openSettings),
                                       .key = QStringLiteral("settings_button")},
                     parent) {
    // A double tap means nothing more on this platform.
    setDoubleTapAction([] {});
}

NotificationsIconButton::NotificationsIconButton(ui::UiContext ui, Handler openNotifications,
                                                 QWidget *parent)
    : BaseIconButton(ui, Glyph::notifications, l10n::CustomLocalization().notification_page_title(),
                     IconButtonOptions{.action = std::move(openNotifications),
                                       .key = QStringLiteral("Notifications_button")},
                     parent) {}

ShareIconButton::ShareIconButton(ui::UiContext ui, ShareLinkRequest request, Handler action,
                                 bool onDark, QWidget *parent)
    : BaseIconButton(ui, Glyph::share, l10n::CustomLocalization().shareShare(),
                     IconButtonOptions{.action = std::move(action),
                                       .key = QStringLiteral("share_button"),
                                       .onDark = onDark},
                     parent) {
    // The base runs this after `action`, and only if the button still exists, so `this` is valid
    // here.
    setExtraTapAction([this, request = std::move(request)] {
        // The share can outlast the button; the QPointer turns null if the button is deleted
        // meanwhile.
        utils::spawn(shareResourceLinkAsync(QPointer<QWidget>(this), request));
    });
}

CopyResourceButton::CopyResourceButton(ui::UiContext ui, Handler copy, bool onDark, QWidget *parent)
    : BaseIconButton(ui, Glyph::copy, l10n::CustomLocalization().copy(),
                     IconButtonOptions{.action = std::move(copy),
                                       .key = QStringLiteral("copy_resource_button"),
                                       .onDark = onDark},
                     parent) {
    // Its tooltip says "Copy"; a screen reader names where it copies to,
    // apart from the sharing sheet's copy of the link and from adding a
    // playlist itself to the library.
    setAccessibleName(l10n::CustomLocalization().copyToLibrary());
}

} // namespace lirva::app::components
