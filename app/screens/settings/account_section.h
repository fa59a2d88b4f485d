#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace lirva::app::components {
class SettingsListRow;
namespace skeletons {
class LoadingHeart;
}
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

// "Account": the linked Apple ID (linked or not, a tap links it or, after a
// question, unlinks it) and the second streaming service's account where it
// can be connected.
class AccountSection final : public QWidget {
    Q_OBJECT
public:
    AccountSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> tap();
    void render();

    ui::UiContext ui_;
    SettingsPageDeps deps_;
    components::SettingsListRow *row_ = nullptr;
    QLabel *action_ = nullptr;
    components::skeletons::LoadingHeart *busy_ = nullptr;
    std::optional<QString> userId_;
    bool working_ = false;
};

} // namespace lirva::app::screens::settings
