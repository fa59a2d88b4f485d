#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::settings {

// The page's last lines: the web site (a tap opens it, a double tap copies
// it) and the version.
class AboutSection final : public QWidget {
    Q_OBJECT
public:
    AboutSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);
};

} // namespace lirva::app::screens::settings
