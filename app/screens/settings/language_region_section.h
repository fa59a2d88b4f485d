#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace lirva::app::settings {
class SettingsState;
}

namespace lirva::app::components {
class SettingsListRow;
}

namespace lirva::app::screens::settings {

// "Language and region": the storefront (a placeholder while the settings
// bloc loads, an error panel with a retry when that failed, else the row
// that opens the picker) and the interface language. Both follow the
// settings bloc.
class LanguageRegionSection final : public QWidget {
    Q_OBJECT
public:
    LanguageRegionSection(ui::UiContext ui, const SettingsPageDeps &deps,
                          QWidget *parent = nullptr);

    // Opens the storefront picker or the language chooser over the window.
    void openStorefronts();
    void openLanguages();

    [[nodiscard]] components::SettingsListRow *storefrontRow() const { return storefront_; }
    [[nodiscard]] components::SettingsListRow *languageRow() const { return language_; }

private:
    void render(const app::settings::SettingsState &state);
    QCoro::Task<void> chooseLanguage(l10n::LocaleId locale, QPointer<QWidget> sheet);
    QCoro::Task<void> selectStorefront(app::settings::StorefrontData storefront,
                                       QPointer<QWidget> sheet);

    ui::UiContext ui_;
    SettingsPageDeps deps_;
    QWidget *slot_ = nullptr;
    components::SettingsListRow *placeholder_ = nullptr;
    QWidget *error_ = nullptr;
    components::SettingsListRow *storefront_ = nullptr;
    components::SettingsListRow *language_ = nullptr;
};

} // namespace lirva::app::screens::settings
