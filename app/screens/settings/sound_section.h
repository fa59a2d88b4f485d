#pragma once

#include "app/screens/settings/settings_page_deps.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::components {
class SettingsListRow;
namespace skeletons {
class LoadingHeart;
}
} // namespace lirva::app::components

namespace lirva::app::screens::settings {

// "Sound": the host's current sound format. It is asked once when the
// section is built and again each time the host's player reports a change
// (a new song, play or pause), never on a timer.
class SoundSection final : public QWidget {
    Q_OBJECT
public:
    SoundSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent = nullptr);

    // The wording of one of the host's format names ("unknown" for any other).
    [[nodiscard]] static QString label(const QString &name);

private:
    void refresh();
    QCoro::Task<void> refreshAsync();

    std::function<QCoro::Task<QString>()> audioQuality_;
    components::SettingsListRow *row_ = nullptr;
    components::skeletons::LoadingHeart *busy_ = nullptr;
    std::optional<QString> shown_;
    bool asking_ = false;
    // A change reported while the host was being asked: ask once more.
    bool askAgain_ = false;
};

} // namespace lirva::app::screens::settings
