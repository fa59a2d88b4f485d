#pragma once

#include "app/components/glyph.h"
#include "app/ui/ui_context.h"

#include <QtCore/QMargins>
#include <QtCore/QString>

#include <functional>

class QColor;
class QLabel;

namespace lirva::utils {
class Logger;
}

namespace lirva::app::components {
class SettingsSwitchRow;
}

namespace lirva::app::screens::settings {

// What the settings sections share: their log, their text colour, the gap
// above a section and the switch row that shows what it wrote.
inline constexpr auto kSettingsTag = "SettingsPage";

[[nodiscard]] utils::Logger &settingsPageLogger();

void settingsTextColor(QLabel *label, const QColor &color);

// The gap above every section but the page's first line.
[[nodiscard]] QMargins settingsSectionMargins();

// A switch row that shows what it wrote: the kit's switch is driven by its
// owner.
[[nodiscard]] components::SettingsSwitchRow *settingsSwitch(ui::UiContext ui, const QString &title,
                                                            const QString &subtitle,
                                                            components::Glyph glyph, bool value,
                                                            std::function<void(bool)> write);

} // namespace lirva::app::screens::settings
