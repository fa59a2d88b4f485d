#pragma once

#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace lirva::app::components {
class AppleInteractiveSurface;
class ShareLinkSource;
} // namespace lirva::app::components

namespace lirva::app::components::play_buttons {
class RandomPlaylistSource;
}

namespace lirva::app::components::scaffold {

// What the page actions of the app bar reach in the app.
struct AppBarEnvironment {
    std::function<void()> openSettings;
    std::function<void()> openNotifications;
    // The share ids of the rated lists; without it the share button is
    // shown disabled, with the reason as its tooltip.
    components::ShareLinkSource *shareSource = nullptr;
    // The product's web origin ("https://…") and its site name.
    QString siteOrigin;
    QString siteName;
    std::function<QString()> storefront;
    // Reports a share of a rated list (1 liked, 0 disliked) with the storefront.
    std::function<void(int rating, const QString &storefront)> sharedOpenRating;
    // The library's copy flow for the liked songs; without it the copy
    // button is shown disabled, with the reason as its tooltip.
    std::function<void()> copyLiked;
    // The all-playlists list behind the random pick of "/allPlaylist";
    // none before the user's scope exists (no button then).
    std::function<play_buttons::RandomPlaylistSource *()> randomPlaylists;
};

// The page pill: the destination's icon and title with a chevron, the title
// of the app bar in the drawer mode. Narrower than 92 pixels it shows the
// icon alone.
class PagePill final : public QWidget {
    Q_OBJECT

public:
    PagePill(ui::UiContext ui, MenuModel destination, bool compactStyle, QWidget *parent = nullptr);

    [[nodiscard]] bool isIconOnly() const;
    [[nodiscard]] bool isCompactStyle() const { return compact_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] int iconBlock() const;
    [[nodiscard]] int chevronBlock() const;
    void placeKey();

    ui::UiContext ui_;
    MenuModel destination_;
    bool compact_;
    QWidget *key_ = nullptr;
};

// The app bar of every page: 72 high in windows from 600 wide (with a
// hairline under it), 56 otherwise. In the drawer mode its title is the page
// pill, which opens the drawer; otherwise the page title in large type.
// Trailing: the screen's actions, then the page actions of the destination.
class CustomAppBar final : public QWidget {
    Q_OBJECT

public:
    CustomAppBar(ui::UiContext ui, AppBarEnvironment environment, QWidget *parent = nullptr);

    // Rebuilds the title and actions for a destination (none: no title);
    // the screen's actions and the title's trailing view stay.
    void setDestination(std::optional<MenuModel> destination);
    // The screen's own actions, first in the row (owned from now on); the
    // earlier ones go.
    void setScreenActions(std::vector<QWidget *> screenActions);
    // A view right after the title (owned from now on; null for none): 24
    // pixels after it in wide windows, 8 otherwise, at most 560 wide in
    // wide windows, taking the rest of the row.
    void setTitleTrailing(QWidget *trailing);
    void setShowDrawer(bool showDrawer);
    void setWide(bool wide);
    void setTitleInset(int inset);
    void setOnOpenDrawer(std::function<void()> open) { openDrawer_ = std::move(open); }
    // A Back button before the title, for a page pushed over another (none:
    // no button).
    void setBack(std::function<void()> back);

    [[nodiscard]] bool isWide() const { return wide_; }
    [[nodiscard]] bool showsDrawer() const { return showDrawer_; }
    [[nodiscard]] bool hairlineVisible() const { return wide_; }
    [[nodiscard]] components::AppleInteractiveSurface *pillSurface() const { return pillSurface_; }
    // The action views in order (the trailing gap not counted).
    [[nodiscard]] const std::vector<QWidget *> &actions() const { return actions_; }
    [[nodiscard]] QWidget *titleTrailing() const { return trailing_; }

    // The page actions of a destination after the screen's own.
    [[nodiscard]] static std::vector<QWidget *>
    actionsAppBar(ui::UiContext ui, const AppBarEnvironment &environment,
                  const std::optional<MenuModel> &destination, std::vector<QWidget *> screenActions,
                  QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void applyMargins();
    void openDrawer();

    ui::UiContext ui_;
    AppBarEnvironment environment_;
    std::optional<MenuModel> destination_;
    std::vector<QWidget *> screenActions_;
    QWidget *trailing_ = nullptr;
    std::vector<QWidget *> actions_;
    bool showDrawer_ = false;
    bool wide_ = true;
    int titleInset_ = 0;
    QHBoxLayout *row_ = nullptr;
    QWidget *title_ = nullptr;
    std::function<void()> back_;
    QWidget *backButton_ = nullptr;
    components::AppleInteractiveSurface *pillSurface_ = nullptr;
    QWidget *actionBox_ = nullptr;
    std::function<void()> openDrawer_;
};

} // namespace lirva::app::components::scaffold
