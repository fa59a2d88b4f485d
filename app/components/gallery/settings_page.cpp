#include "app/components/gallery/gallery_pages.h"
#include "app/components/settings_list.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

void addSettingsGalleryPage(QWidget *host, core::ui::UiContext ui) {
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    auto *first = new SettingsSwitchRow(ui, QStringLiteral("Infinite playback"),
                                        QStringLiteral("Keep playing similar songs"),
                                        Glyph::shuffle, std::nullopt, true, {});
    auto *second = new SettingsSwitchRow(ui, QStringLiteral("Show control panel"), {},
                                         Glyph::queueMusic, std::nullopt, false, {});
    auto *third = new SettingsListRow(ui, {.title = QStringLiteral("Language"),
                                           .subtitle = QStringLiteral("English"),
                                           .glyph = Glyph::language,
                                           .chevron = true,
                                           .onTap = [] {}});
    column->addWidget(new SettingsListSection(ui, {first, second, third},
                                              QStringLiteral("Playback"), QMargins(0, 8, 0, 8)));
    auto *plain =
        new SettingsListRow(ui, {.title = QStringLiteral("Version"),
                                 .subtitle = QStringLiteral("0.1.0 (a row without a tap)"),
                                 .glyph = Glyph::info});
    column->addWidget(
        new SettingsListSection(ui, {plain}, QStringLiteral("About"), QMargins(0, 8, 0, 8)));
    column->addWidget(new LirvaSectionLabel(
        ui, QStringLiteral("A very long section label that has to be elided at narrow widths"),
        QMargins(12, 8, 12, 8), 14));
}

} // namespace lirva::app::components::gallery
