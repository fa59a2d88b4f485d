#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace lirva::app::components {
class KitButton;
class SettingsListRow;
namespace skeletons {
class LoadingHeart;
}
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

// "Media keys": whether the host may capture them, checked when the section
// is built and again on "Check again".
class MediaKeysSection final : public QWidget {
    Q_OBJECT
public:
    MediaKeysSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

private:
    QCoro::Task<void> check();

    std::function<QCoro::Task<std::optional<bool>>()> access_;
    components::SettingsListRow *row_ = nullptr;
    components::skeletons::LoadingHeart *busy_ = nullptr;
    components::KitButton *checkAgain_ = nullptr;
    bool checking_ = false;
};

} // namespace lirva::app::screens::settings
