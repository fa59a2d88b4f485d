#pragma once

#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLocale;

namespace lirva::app::screens::share_link {

class ShareActionButton;
class ShareIconTile;

// The texts of a quick reconnect card, in `locale`'s language.
struct QuickReconnectTexts {
    QString title;
    QString name;
    QString connectedAt;
    QString modePill;
    QString quickPill;
    app::share_link::ShareJoinMode preferred = app::share_link::ShareJoinMode::listen;
    std::optional<app::share_link::ShareJoinMode> alternative;
    QString primaryLabel;
    std::optional<QString> secondaryLabel;
    bool supportsRemoteControl = false;
};
[[nodiscard]] QuickReconnectTexts
quickReconnectTexts(const QLocale &locale, const app::share_link::ConnectionHistoryView &item);

// The share sheet's "Last connection" card: the user's last connection that
// can be joined again, when it was used, what it offers, and a button per
// join mode it supports (the preferred one first).
class QuickReconnectCard final : public QWidget {
    Q_OBJECT

public:
    using Reconnect = std::function<void(app::share_link::ShareJoinMode mode)>;

    QuickReconnectCard(ui::UiContext ui, Reconnect onReconnect, QWidget *parent = nullptr);

    void setItem(const app::share_link::ConnectionHistoryView &item);
    // The bloc is busy: both buttons are disabled.
    void setLoading(bool loading);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void applyTheme();

    ui::UiContext ui_;
    Reconnect onReconnect_;
    std::optional<app::share_link::ConnectionHistoryView> item_;
    bool loading_ = false;
    QuickReconnectTexts texts_;
    QWidget *section_ = nullptr;
    ShareIconTile *tile_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *connectedAt_ = nullptr;
    QWidget *modePill_ = nullptr;
    QWidget *quickPill_ = nullptr;
    ShareActionButton *primary_ = nullptr;
    ShareActionButton *secondary_ = nullptr;
};

} // namespace lirva::app::screens::share_link
