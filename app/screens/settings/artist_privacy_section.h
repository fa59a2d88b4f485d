#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace lirva::app::components {
class KitButton;
class SettingsSwitchRow;
namespace skeletons {
class LoadingHeart;
}
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

// "Artist privacy": hide my artist likes, hide my dislikes. Read from the
// backend when the section is built (a retry when that fails); a switch
// moves only once the backend took the change.
class ArtistPrivacySection final : public QWidget {
    Q_OBJECT
public:
    ArtistPrivacySection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save(ArtistPrivacy wanted);
    void render();

    std::function<QCoro::Task<std::optional<ArtistPrivacy>>()> load_;
    std::function<QCoro::Task<bool>(ArtistPrivacy)> save_;
    std::function<void(const QString &)> showMessage_;
    components::SettingsSwitchRow *hideLikes_ = nullptr;
    components::SettingsSwitchRow *hideDislikes_ = nullptr;
    components::skeletons::LoadingHeart *busy_ = nullptr;
    components::KitButton *retry_ = nullptr;
    QWidget *status_ = nullptr;
    QWidget *switches_ = nullptr;
    ArtistPrivacy privacy_;
    bool loading_ = true;
    bool saving_ = false;
    bool failed_ = false;
};

} // namespace lirva::app::screens::settings
