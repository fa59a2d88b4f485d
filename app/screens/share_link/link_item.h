#pragma once

#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::components {
class AppleInteractiveSurface;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareActionButton;

// One invitation in the link chooser: its mode and name, its share address
// with copy and share, and "Make active".
class LinkItem final : public QWidget {
    Q_OBJECT

public:
    // `webHost` is the host of share addresses.
    LinkItem(ui::UiContext ui, const app::share_link::ShareLinkView &link, const QString &webHost,
             std::function<void()> onMakeActive, QWidget *parent = nullptr);

    [[nodiscard]] QString name() const;
    [[nodiscard]] QString address() const { return address_; }

private:
    void applyTheme();

    ui::UiContext ui_;
    QString address_;
    components::AppleInteractiveSurface *card_ = nullptr;
    components::AppleInteractiveSurface *addressBox_ = nullptr;
    components::LirvaIcon *modeIcon_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *addressLabel_ = nullptr;
};

} // namespace lirva::app::screens::share_link
