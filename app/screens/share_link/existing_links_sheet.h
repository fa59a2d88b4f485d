#pragma once

#include "app/share_link/share_link_state.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace lirva::app::screens::share_link {

// The link chooser: the user's invitations of one mode, each with "Make
// active", and "Create new invitation". It holds no state: both actions go
// to its owner after `close` has closed the chooser.
class ExistingLinksSheet final : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const QString &shortId, app::share_link::ShareJoinMode mode)>;

    ExistingLinksSheet(ui::UiContext ui, std::vector<app::share_link::ShareLinkView> links,
                       app::share_link::ShareLinkMode mode, const QString &webHost, Open onOpen,
                       std::function<void()> onCreateNew, std::function<void()> close,
                       QWidget *parent = nullptr);

    // "Links: " and the mode's name.
    [[nodiscard]] static QString titleText(app::share_link::ShareLinkMode mode);

private:
    void applyTheme();

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
};

// Opens the chooser as a bottom sheet over `opener`'s window, at most 70 %
// of its height.
void openExistingLinksSheet(QWidget *opener, ui::UiContext ui,
                            std::vector<app::share_link::ShareLinkView> links,
                            app::share_link::ShareLinkMode mode, QString webHost,
                            ExistingLinksSheet::Open onOpen, std::function<void()> onCreateNew);

} // namespace lirva::app::screens::share_link
