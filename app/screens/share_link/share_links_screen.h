#pragma once

#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/share_link/share_link_state.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lirva::app::share_link {
class ShareLinkEvent;
}
namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::share_link {

class HistoryTab;
class MyLinksTab;
class ShareIconAction;
class ShareLinksSessionTab;
class ShareOverviewSectionHeader;

// Where the screen's events go: the share-link bloc.
using ShareLinkEventSink = std::function<void(std::shared_ptr<app::share_link::ShareLinkEvent>)>;

// What the share-links overview shows; its owner hands a new value on
// every change of the bloc's state.
struct ShareLinksScreenInputs : ShareSessionFacts {
    // The user's invitations in list order; none until the first list.
    std::optional<std::vector<app::share_link::ShareLinkView>> links{};
    // A failed load of the invitations, shown with a retry.
    std::optional<QString> linksLoadError{};
    // The past connections; none until the first load. Still the backend's
    // records: shared listening has no view of them yet.
    std::optional<std::vector<app::share_link::ConnectionHistoryView>> history{};
    std::optional<QString> historyLoadError{};
    // The host of share addresses.
    QString webHost{};
};

// What the screen's controls reach besides the bloc. A missing sheet
// opener opens the app's own sheet; a missing message shows on the
// window's message bar.
struct ShareLinksScreenActions {
    ShareLinkEventSink addEvent{};
    std::function<void()> onSignIn{};
    std::function<void()> onCancelSignIn{};
    // Loads everything the page shows; without it the screen lists the
    // invitations and the history itself.
    std::function<void()> onReload{};
    std::function<void(QWidget *anchor, const QString &shortId)> showPlaybackHistory{};
    std::function<void(QWidget *anchor, CreateLinkAction onCreate)> openCreateSheet{};
    std::function<void(QWidget *anchor, const QString &currentName,
                       std::function<void(const QString &name)> save)>
        openRenameSheet{};
    std::function<void(const QString &text)> showMessage{};
};

// The shared-listening overview (route "shareLinks"): one scrolling column
// of the quick connections, a description, the session section (join or
// create an invitation, or the running session), the user's invitations
// and the past connections. It keeps no session state: every action is an
// event for the bloc, and the results come back as new inputs. Pulling on
// past the top (or F5) and the session header's refresh button reload.
class ShareLinksScreen final : public QWidget {
    Q_OBJECT

public:
    ShareLinksScreen(ui::UiContext ui, ShareLinksScreenActions actions, QWidget *parent = nullptr);
    ~ShareLinksScreen() override;

    void render(const ShareLinksScreenInputs &inputs);
    // Takes the view (none removes it): shown above the description.
    void setQuickConnections(QWidget *view);
    // Takes the view (none removes it): it stands in place of the session
    // section's own content.
    void setSessionPanel(QWidget *view);

    // The side padding of the column for an available width: a centred
    // column 780 wide above 812, else 16.
    [[nodiscard]] static double sidePadding(double width);

    // The screen's actions, as its controls run them.
    void refresh();
    void joinLink(const QString &shortId, app::share_link::ShareJoinMode mode);
    void createLink(const QString &name, app::share_link::ShareLinkMode mode);
    void renameLink(const QString &shortId, const QString &name);
    void deleteLink(const QString &shortId);
    void restoreLink(const QString &shortId);
    void revokeLink(const QString &shortId);
    void forceSync();
    void disconnect();
    void changeMode(app::playback::ControllerMode mode);
    void showPlaybackHistory(const QString &shortId);

    [[nodiscard]] const ShareLinksScreenInputs &inputs() const { return inputs_; }
    [[nodiscard]] QScrollArea *scrollArea() const { return area_; }
    [[nodiscard]] ShareOverviewSectionHeader *sessionHeader() const { return sessionHeader_; }
    [[nodiscard]] ShareOverviewSectionHeader *linksHeader() const { return linksHeader_; }
    [[nodiscard]] ShareOverviewSectionHeader *historyHeader() const { return historyHeader_; }
    [[nodiscard]] ShareLinksSessionTab *sessionTab() const { return sessionTab_; }
    [[nodiscard]] MyLinksTab *linksTab() const { return linksTab_; }
    [[nodiscard]] HistoryTab *historyTab() const { return historyTab_; }
    [[nodiscard]] ShareIconAction *refreshButton() const { return refreshButton_; }
    [[nodiscard]] QWidget *quickConnections() const { return quick_; }
    [[nodiscard]] QWidget *sessionPanel() const { return panel_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupList();
    void setupSession();
    void setupLinks();
    void setupHistory();
    void placeColumn();
    void renderHeaders();
    void renderRefreshButton();
    void applyTheme();
    [[nodiscard]] bool hasSession() const { return inputs_.sessionLink.has_value(); }
    [[nodiscard]] bool isMasterHost() const;
    void add(std::shared_ptr<app::share_link::ShareLinkEvent> event);
    void showMessage(const QString &text);

    ui::UiContext ui_;
    ShareLinksScreenActions actions_;
    ShareLinksScreenInputs inputs_;
    bool rendered_ = false;
    std::optional<bool> refreshEnabled_;
    QScrollArea *area_ = nullptr;
    ui::CustomRefresher *refresher_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QVBoxLayout *quickSlot_ = nullptr;
    QWidget *quick_ = nullptr;
    QLabel *description_ = nullptr;
    ShareOverviewSectionHeader *sessionHeader_ = nullptr;
    ShareIconAction *refreshButton_ = nullptr;
    QVBoxLayout *sessionSlot_ = nullptr;
    ShareLinksSessionTab *sessionTab_ = nullptr;
    QWidget *panel_ = nullptr;
    ShareOverviewSectionHeader *linksHeader_ = nullptr;
    MyLinksTab *linksTab_ = nullptr;
    ShareOverviewSectionHeader *historyHeader_ = nullptr;
    HistoryTab *historyTab_ = nullptr;
};

} // namespace lirva::app::screens::share_link
