/*
 * Gives the settings sections one log channel, one way to colour a label, one gap above a section
 * and a switch row that moves its own switch once the value is written.
 */
#include "app/screens/settings/settings_rows.h"

#include "app/components/settings_list.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"
#include "utils/logger_di.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>

namespace lirva::app::screens::settings {

utils::Logger &settingsPageLogger() {
    return utils::LoggerDi::logger(QStringLiteral("flowSettings"));
}

void settingsTextColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

QMargins settingsSectionMargins() {
    return {0, ui::theme::kit::page.sectionGap, 0, 0};
}

components::SettingsSwitchRow *settingsSwitch(ui::UiContext ui, const QString &title,
                                              const QString &subtitle, components::Glyph glyph,
                                              bool value, std::function<void(bool)> write) {
    // The callback needs the row, which exists only after its constructor returns, so both sides
    // share a cell that is filled afterwards. It holds a QPointer, which does not keep the row
    // alive and reads null once the row is gone.
    auto holder = std::make_shared<QPointer<components::SettingsSwitchRow>>();
    auto *row = new components::SettingsSwitchRow(ui, title, subtitle, glyph, std::nullopt, value,
                                                  [holder, write = std::move(write)](bool on) {
                                                      // The write comes first: if it throws, the switch is
                                                      // not moved.
                                                      write(on);
                                                      if (*holder) {
                                                          (*holder)->setValue(on);
                                                      }
                                                  });
    *holder = row;
    // No parent was given to the row here, so the caller has to place it in one.
    return row;
}

} // namespace lirva::app::screens::settings
