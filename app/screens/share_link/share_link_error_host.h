#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QWidget;

namespace lirva::app::share_link {
class ShareLinkBloc;
class ShareLinkState;
} // namespace lirva::app::share_link

namespace lirva::app::screens::share_link {

// Shows the share-link bloc's errors over the app's window for as long as
// the signed-in user's bloc lives, whatever page is on screen. The screens
// that present them too (the share button, the shared-listening pages) are
// not always there, and a join of a link opened from outside would otherwise
// fail unseen. Every error goes through the one presentation, which shows
// each error once however many listeners present it.
class ShareLinkErrorHost final : public QObject {
public:
    // The window a conflict's dialog stands over (none: the dialog stands
    // alone).
    using WindowSource = std::function<QWidget *()>;
    // The theme and clock at the time of showing (the theme can change).
    using UiSource = std::function<ui::UiContext()>;

    ShareLinkErrorHost(std::shared_ptr<app::share_link::ShareLinkBloc> bloc, UiSource ui,
                       WindowSource window);

private:
    void present(const app::share_link::ShareLinkState &state);

    std::shared_ptr<app::share_link::ShareLinkBloc> bloc_;
    UiSource ui_;
    WindowSource window_;
};

} // namespace lirva::app::screens::share_link
