#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <optional>

class QLabel;

namespace lirva::app::components {
class LirvaIcon;
}
namespace lirva::app::components::onboarding {
class BusyIndicator;
}

namespace lirva::app::screens::share_link {

class ShareIconTile;

// One choice of the share sheet's "Create invitation" section (remote
// control or listen together): the mode's icon, a title over a subtitle, a
// badge with the count of existing links and a chevron, or a busy mark while
// the bloc works (the button is disabled then).
class ModeButton final : public components::AppleInteractiveSurface {
public:
    ModeButton(ui::UiContext ui, components::Glyph icon, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    // No badge without a count.
    void setCount(std::optional<int> count);
    void setLoading(bool loading);
    void setAction(Handler onTap);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] std::optional<QString> badgeText() const;
    [[nodiscard]] bool isLoading() const { return loading_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyTheme();

    Handler action_;
    bool loading_ = false;
    ShareIconTile *tile_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
    components::AppleInteractiveSurface *badgeSurface_ = nullptr;
    QLabel *badge_ = nullptr;
    components::LirvaIcon *chevron_ = nullptr;
    components::onboarding::BusyIndicator *spinner_ = nullptr;
};

} // namespace lirva::app::screens::share_link
