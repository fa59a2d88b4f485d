#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components {
class SettingsListRow;
}

namespace lirva::app::screens::settings {

// "Filter": a row that folds the listening filter out and in. The body is
// the embedded listening filter screen, or without it the three switches
// that act on playback (explicit, Cyrillic, only new).
class FilterSection final : public QWidget {
    Q_OBJECT
public:
    FilterSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

private:
    [[nodiscard]] QWidget *makeSwitches(ui::UiContext ui, const SettingsPageDeps &deps);

    components::SettingsListRow *toggle_ = nullptr;
    QWidget *body_ = nullptr;
    bool expanded_ = false;
};

} // namespace lirva::app::screens::settings
