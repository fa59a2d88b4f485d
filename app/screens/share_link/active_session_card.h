#pragma once

#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace lirva::app::components {
class AppleInteractiveSurface;
}

namespace lirva::app::screens::share_link {

class ShareIconTile;

// The card of the running public session at the top of the share sheet: the
// mode's tile, the name, what the link gives and its share address, with
// copy and share.
class ActiveSessionCard final : public QWidget {
    Q_OBJECT

public:
    // `webHost` is the host of share addresses.
    ActiveSessionCard(ui::UiContext ui, const QString &webHost, QWidget *parent = nullptr);

    void setLink(const app::share_link::ShareLinkView &link);

    [[nodiscard]] QString name() const;
    [[nodiscard]] QString access() const;
    [[nodiscard]] QString address() const { return address_; }

private:
    void applyTheme();

    ui::UiContext ui_;
    QString webHost_;
    QString address_;
    components::AppleInteractiveSurface *card_ = nullptr;
    ShareIconTile *tile_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *access_ = nullptr;
    QLabel *addressLabel_ = nullptr;
};

} // namespace lirva::app::screens::share_link
