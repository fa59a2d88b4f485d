#pragma once

#include "app/screens/share_link/shared_listening_section.h"
#include "app/screens/share_link/shared_listening_section_bar.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace lirva::router {
class BaseRouterDelegate;
}

namespace lirva::app::screens::share_link {

// The page of a shared-listening route: its screen and the section bar with
// the page's section selected. In a window narrower than 600 the bar stands
// above the screen; from 600 on it sits beside the page title in the app
// bar (the page's frame hands it over). Every page of the feature is titled
// and marked in the navigation as the share-links destination. A frame the
// screen attached to itself (its app-bar actions, its scaffold key) is kept.
class SharedListeningPage final : public QWidget {
    Q_OBJECT

public:
    SharedListeningPage(ui::UiContext ui, SharedListeningSection section,
                        std::unique_ptr<QWidget> screen, SharedListeningSectionBar::Select onSelect,
                        QWidget *parent = nullptr);

    // Whether a window of this width shows the bar above the screen.
    [[nodiscard]] static bool barAboveScreenFor(double windowWidth);

    [[nodiscard]] bool barAboveScreen() const { return above_; }
    [[nodiscard]] SharedListeningSectionBar *inlineBar() const { return inlineBar_; }
    // The bar the app bar shows, while the app bar holds one.
    [[nodiscard]] SharedListeningSectionBar *appBarBar() const { return appBarBar_; }
    [[nodiscard]] QWidget *screen() const { return screen_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupFrame(SharedListeningSection section, SharedListeningSectionBar::Select onSelect);
    void place();

    ui::UiContext ui_;
    QWidget *screen_ = nullptr;
    QWidget *inlineBox_ = nullptr;
    SharedListeningSectionBar *inlineBar_ = nullptr;
    QPointer<SharedListeningSectionBar> appBarBar_;
    bool above_ = false;
};

// The bar's selection action on the app's router ("home_name"): the tap's
// feedback, then the section's route replaces the whole stack, so moving
// between sections never builds a back stack.
[[nodiscard]] SharedListeningSectionBar::Select
sharedListeningSelect(router::BaseRouterDelegate &home);

// The page of a shared-listening route around `screen`, with the section
// bar leading to the other sections through `home`. Every page of the
// feature (share links, family, friends, invitations, the invitation
// screen, devices) is built through this.
[[nodiscard]] std::unique_ptr<QWidget> sharedListeningPage(ui::UiContext ui,
                                                           SharedListeningSection section,
                                                           std::unique_ptr<QWidget> screen,
                                                           router::BaseRouterDelegate &home);

} // namespace lirva::app::screens::share_link
