#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::settings {

// "Support": a mail to the support address (copied when no mail app takes
// it) and the review.
class SupportSection final : public QWidget {
    Q_OBJECT
public:
    SupportSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

private:
    void mailSupport();
    [[nodiscard]] bool isRussian() const;

    SettingsPageDeps deps_;
};

} // namespace lirva::app::screens::settings
