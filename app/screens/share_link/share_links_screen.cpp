/*
 * Builds one scrolling column out of section headers and tabs, and turns what the user does there
 * into events for a sink supplied by the owner. Data goes one way: render() stores a full set of
 * inputs, derives a smaller set for each of the three tabs, then updates the headers and the
 * refresh button. Actions go the other way: a tab calls a lambda, the lambda calls a method of the
 * screen, and that method posts an event whose result is seen once the owner calls render() again.
 * The setup methods append to the same layout, so the order of their calls is the order on the
 * page. Completions and timers that may outlive the screen hold it through a QPointer.
 */
#include "app/screens/share_link/share_links_screen.h"

#include "app/components/custom_snack_bar.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/screens/share_link/share_links_style.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lirva::app::screens::share_link {

using app::share_link::ShareJoinMode;
using components::Glyph;

namespace {

// The vertical gap under one child of the column.
QWidget *overviewGap(int height, QWidget *parent) {
    // The column and its slots have zero spacing, so these blank widgets make the distances
    // between sections. It is a widget and not a layout spacer, which lets setQuickConnections()
    // find it through its layout item and delete it.
    auto *gap = new QWidget(parent);
    gap->setFixedHeight(height);
    return gap;
}

} // namespace

// setupList() has to run first, since it creates content_ and column_, which the other three setup
// methods fill. The stretch comes after the last section and takes up spare height, so a short
// page stays at the top.
ShareLinksScreen::ShareLinksScreen(ui::UiContext ui, ShareLinksScreenActions actions,
                                   QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("share_links_screen"));
    setupList();
    setupSession();
    setupLinks();
    setupHistory();
    column_->addStretch(1);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
    // Rendering the default inputs once gives the headers their texts and creates the refresh
    // button before the owner has sent any state.
    render(inputs_);
}

ShareLinksScreen::~ShareLinksScreen() = default;

// With the limits given in the header the two branches meet without a jump: at 812 the fixed
// padding is 16, and (812 - 780) / 2 is 16 as well. A width of 1001 gives 110.5, a fraction that
// placeColumn() has to split into whole pixels.
double ShareLinksScreen::sidePadding(double width) {
    if (width > kShareLinks.centredAbove) {
        return (width - kShareLinks.columnWidth) / 2.0;
    }
    return kShareLinks.sidePadding;
}

void ShareLinksScreen::setupList() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    area_ = new QScrollArea(this);
    // The offset stays while the screen lives: states only re-render it.
    area_->setObjectName(QStringLiteral("shared_listening_overview"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setFocusPolicy(Qt::ClickFocus);
    ui::OverlayScrollBar::install(ui_.theme, area_);
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("shared_listening_overview_content"));
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    area_->setWidget(content_);
    // The margins depend on the viewport's width, and the viewport's resize events are not
    // delivered to the screen itself, so eventFilter() watches for them.
    area_->viewport()->installEventFilter(this);
    refresher_ = new ui::CustomRefresher(
        ui_, area_, [this] { refresh(); }, {}, this);
    outer->addWidget(refresher_);

    // A nested layout keeps the place above the description. While it is empty it adds no height,
    // so the quick connections can come and go without the indexes in column_ shifting.
    quickSlot_ = new QVBoxLayout;
    quickSlot_->setSpacing(0);
    column_->addLayout(quickSlot_);
    description_ =
        new QLabel(shareInlineText(locale(),
                                   QStringLiteral("Join a friend’s music, share playlists, and "
                                                  "control playback together."),
                                   QStringLiteral("Подключайтесь к музыке друзей, делитесь "
                                                  "плейлистами и вместе управляйте "
                                                  "воспроизведением.")),
                   content_);
    description_->setObjectName(QStringLiteral("share_overview_description"));
    description_->setWordWrap(true);
    description_->setTextFormat(Qt::PlainText);
    column_->addWidget(description_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterDescription, content_));
    // Gives the column its margins at once; later calls come from the viewport's resize events.
    placeColumn();
}

void ShareLinksScreen::setupSession() {
    sessionHeader_ = new ShareOverviewSectionHeader(ui_, content_);
    sessionHeader_->setObjectName(QStringLiteral("share_overview_session"));
    column_->addWidget(sessionHeader_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterHeader, content_));
    // The slot holds the tab and, when one is set, the owner's panel in front of it. Both stay
    // between the same header and gap, whichever is visible.
    sessionSlot_ = new QVBoxLayout;
    sessionSlot_->setSpacing(0);
    // The tab knows nothing of the event sink: each callback leads to a method of the screen,
    // which creates the event or checks whether the owner's optional action is set.
    ShareSessionTabActions actions;
    actions.onDisconnect = [this] { disconnect(); };
    actions.onForceSync = [this] { forceSync(); };
    actions.onJoin = [this](const QString &shortId, ShareJoinMode mode) {
        joinLink(shortId, mode);
    };
    actions.onCreateLink = [this](const QString &name, app::share_link::ShareLinkMode mode) {
        createLink(name, mode);
    };
    // onCreate is handed on untouched to whichever sheet opens, so the owner's sheet and the
    // built-in one both end in the callback that the tab supplied.
    actions.openCreateSheet = [this](QWidget *anchor, CreateLinkAction onCreate) {
        if (actions_.openCreateSheet) {
            actions_.openCreateSheet(anchor, std::move(onCreate));
        } else {
            showCreateLinkSheet(anchor, ui_, std::move(onCreate));
        }
    };
    actions.onSignIn = [this] {
        if (actions_.onSignIn) {
            actions_.onSignIn();
        }
    };
    actions.onCancelSignIn = [this] {
        if (actions_.onCancelSignIn) {
            actions_.onCancelSignIn();
        }
    };
    actions.onChangeMode = [this](app::playback::ControllerMode mode) { changeMode(mode); };
    actions.onShowPlaybackHistory = [this](const QString &shortId) {
        showPlaybackHistory(shortId);
    };
    actions.showMessage = [this](const QString &text) { showMessage(text); };
    sessionTab_ = new ShareLinksSessionTab(ui_, std::move(actions), content_);
    sessionSlot_->addWidget(sessionTab_);
    column_->addLayout(sessionSlot_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterSection, content_));
}

void ShareLinksScreen::setupLinks() {
    linksHeader_ = new ShareOverviewSectionHeader(ui_, content_);
    linksHeader_->setObjectName(QStringLiteral("share_overview_links"));
    column_->addWidget(linksHeader_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterHeader, content_));
    MyLinksTabActions actions;
    actions.onRevoke = [this](const QString &shortId) { revokeLink(shortId); };
    actions.onRestore = [this](const QString &shortId) { restoreLink(shortId); };
    actions.onDelete = [this](const QString &shortId) { deleteLink(shortId); };
    actions.onRename = [this](const QString &shortId, const QString &name) {
        renameLink(shortId, name);
    };
    actions.onShowPlaybackHistory = [this](const QString &shortId) {
        showPlaybackHistory(shortId);
    };
    actions.onJoin = [this](const QString &shortId, ShareJoinMode mode) {
        joinLink(shortId, mode);
    };
    actions.onDisconnect = [this] { disconnect(); };
    // A failed list is loaded again with everything else on the page.
    actions.onRetry = [this] { refresh(); };
    actions.openRenameSheet = [this](QWidget *anchor, const QString &currentName,
                                     std::function<void(const QString &)> save) {
        if (actions_.openRenameSheet) {
            actions_.openRenameSheet(anchor, currentName, std::move(save));
        } else {
            showRenameLinkSheet(anchor, ui_, currentName, std::move(save));
        }
    };
    linksTab_ = new MyLinksTab(ui_, std::move(actions), content_);
    column_->addWidget(linksTab_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterSection, content_));
}

void ShareLinksScreen::setupHistory() {
    historyHeader_ = new ShareOverviewSectionHeader(ui_, content_);
    historyHeader_->setObjectName(QStringLiteral("share_overview_history"));
    column_->addWidget(historyHeader_);
    column_->addWidget(overviewGap(kShareLinks.gapAfterHeader, content_));
    HistoryTabActions actions;
    actions.reconnect = [this](const QString &shortId, ShareJoinMode mode) {
        joinLink(shortId, mode);
    };
    // Loads the history alone, unlike the retry of the invitations, which goes through refresh()
    // and reloads the whole page.
    actions.onRetry = [this] {
        add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>());
    };
    historyTab_ = new HistoryTab(ui_, std::move(actions), content_);
    column_->addWidget(historyTab_);
}

// The single way for state to reach the page. Every call passes complete inputs to all three tabs,
// so nothing from an earlier state has to be merged or cleared.
void ShareLinksScreen::render(const ShareLinksScreenInputs &inputs) {
    // Must come before the rest: hasSession(), renderHeaders() and renderRefreshButton() read
    // inputs_, not the parameter.
    inputs_ = inputs;
    rendered_ = true;
    const bool session = hasSession();
    std::optional<QString> activeShortId;
    if (inputs.sessionLink) {
        activeShortId = inputs.sessionLink->shortId;
    }

    ShareSessionTabInputs tab;
    // Copies just the base part that both input types share. The fields that belong to the tab
    // alone are set after it.
    static_cast<ShareSessionFacts &>(tab) = inputs;
    tab.canJoin = !session;
    // Joining needs only that no session is running, while creating also needs an account. With no
    // session and accountRequired set, canJoin is true and canCreate is false.
    tab.canCreate = !session && !inputs.accountRequired;
    sessionTab_->render(tab);

    MyLinksTabInputs links;
    links.links = inputs.links;
    links.isLoading = inputs.isLoading;
    links.accountRequired = inputs.accountRequired;
    links.loadError = inputs.linksLoadError;
    links.activeShortId = activeShortId;
    links.canJoin = !session;
    links.webHost = inputs.webHost;
    linksTab_->render(links);

    HistoryTabInputs history;
    history.items = inputs.history;
    history.embedded = true;
    history.hasActiveSession = session;
    history.loadError = inputs.historyLoadError;
    history.canReconnect = !session;
    historyTab_->render(history);

    renderHeaders();
    renderRefreshButton();
}

void ShareLinksScreen::renderHeaders() {
    const QLocale here = locale();
    const l10n::CustomLocalization texts;
    const bool session = hasSession();
    QString sessionSubtitle;
    if (session) {
        // Reading sessionLink without a check is allowed here because session is true exactly when
        // it holds a value.
        const std::optional<QString> &name = inputs_.sessionLink->name;
        // A name made of spaces counts as missing and gets the general text. Otherwise the name is
        // shown as stored, since trimming serves only the test.
        sessionSubtitle = name && !name->trimmed().isEmpty() ? *name : texts.shareActiveSession();
    } else {
        sessionSubtitle =
            shareInlineText(here, QStringLiteral("Join friends or invite them to your music"),
                            QStringLiteral("Подключитесь к друзьям или пригласите их к себе"));
    }
    sessionHeader_->setContent(session ? Glyph::castConnected : Glyph::cast,
                               session ? shareInlineText(here, QStringLiteral("Current session"),
                                                         QStringLiteral("Текущая сессия"))
                                       : shareInlineText(here,
                                                         QStringLiteral("Start listening together"),
                                                         QStringLiteral("Начать слушать вместе")),
                               sessionSubtitle, session);

    // A list that has not been loaded counts as 0, so it gets the same subtitle as an empty one.
    const std::size_t linkCount = inputs_.links ? inputs_.links->size() : 0;
    QString linksSubtitle;
    // Tested before the count, so the sign-in notice wins even when inputs_ still carries a list.
    // Without it, three links give "3 saved".
    if (inputs_.accountRequired) {
        linksSubtitle = shareInlineText(here, QStringLiteral("Apple ID sign-in required"),
                                        QStringLiteral("Требуется вход с Apple ID"));
    } else if (linkCount == 0) {
        linksSubtitle = texts.shareNoInvites();
    } else {
        linksSubtitle = shareInlineText(here, QString::number(linkCount) + QStringLiteral(" saved"),
                                        QStringLiteral("Сохранено: ") + QString::number(linkCount));
    }
    linksHeader_->setContent(Glyph::link,
                             shareInlineText(here, QStringLiteral("Your invitations"),
                                             QStringLiteral("Ваши приглашения")),
                             linksSubtitle, false);

    const std::size_t historyCount = inputs_.history ? inputs_.history->size() : 0;
    const QString historySubtitle =
        historyCount == 0
            ? texts.shareHistoryEmptyTitle()
            : shareInlineText(here, QString::number(historyCount) + QStringLiteral(" connections"),
                              QStringLiteral("Подключений: ") + QString::number(historyCount));
    historyHeader_->setContent(Glyph::history, texts.shareTabHistory(), historySubtitle, false);
}

// Replaces the button only when isLoading flips, so repeated renders in the same state keep the
// existing one. A pointer taken from refreshButton() is therefore good only until the next flip.
void ShareLinksScreen::renderRefreshButton() {
    const bool enabled = !inputs_.isLoading;
    // refreshEnabled_ starts without a value, which equals neither true nor false, so the first
    // call always goes on and creates a button.
    if (refreshEnabled_ == enabled) {
        return;
    }
    refreshEnabled_ = enabled;
    // The button takes its action once: a change of the busy state makes a
    // new one.
    refreshButton_ = new ShareIconAction(
        ui_, Glyph::refresh, l10n::CustomLocalization().shareRefresh(),
        enabled ? components::AppleInteractiveSurface::Handler([this] { refresh(); })
                : components::AppleInteractiveSurface::Handler{});
    refreshButton_->setObjectName(QStringLiteral("share_overview_refresh"));
    sessionHeader_->setTrailing(refreshButton_);
}

// The slot is either empty or holds the view at index 0 and its gap at index 1. The screen takes
// over the view and deletes it once another view or null replaces it, so a caller must not use the
// old pointer afterwards.
void ShareLinksScreen::setQuickConnections(QWidget *view) {
    // Setting the current view again has to stop here; going on would schedule the deletion of the
    // very widget that is then put back.
    if (view == quick_) {
        return;
    }
    if (quick_ != nullptr) {
        // Its gap goes with it.
        QLayoutItem *gap = quickSlot_->takeAt(1);
        if (gap != nullptr) {
            // takeAt() has already detached the item, so the layout will delete neither of the
            // two. The widget goes first because it is reached through the item.
            delete gap->widget();
            delete gap;
        }
        // This has to follow the removal of the gap. If the view left first, the gap would move to
        // index 0, takeAt(1) would find nothing, and a blank strip would stay behind.
        quickSlot_->removeWidget(quick_);
        // Its own press may be what removes it.
        quick_->hide();
        quick_->deleteLater();
    }
    quick_ = view;
    if (quick_ != nullptr) {
        quickSlot_->addWidget(quick_);
        quickSlot_->addWidget(overviewGap(kShareLinks.gapAfterQuick, content_));
        // An explicit show() is needed for a view that its owner had hidden before handing it
        // over.
        quick_->show();
    }
}

// The session tab is hidden, not removed, while a panel is set. render() keeps updating it, so it
// has the current state when the panel goes. As with the quick connections, the screen deletes a
// panel that is replaced.
void ShareLinksScreen::setSessionPanel(QWidget *view) {
    if (view == panel_) {
        return;
    }
    if (panel_ != nullptr) {
        sessionSlot_->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = view;
    if (panel_ != nullptr) {
        // Index 0 puts the panel ahead of the tab, which never leaves the slot.
        sessionSlot_->insertWidget(0, panel_);
        panel_->show();
    }
    sessionTab_->setVisible(panel_ == nullptr);
}

bool ShareLinksScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == area_->viewport() && event->type() == QEvent::Resize) {
        placeColumn();
    }
    // The resize is only observed. Passing the base class's answer on lets the viewport handle the
    // event as usual.
    return QWidget::eventFilter(watched, event);
}

// Rounding one side down and the other up keeps their sum exact. At a width of 1001 the sides are
// 110 and 111, which leaves the column its full 780; rounding both the same way would make it a
// pixel wider or narrower.
void ShareLinksScreen::placeColumn() {
    const int width = area_->viewport()->width();
    const double side = sidePadding(width);
    // The half pixel of an odd width goes to the trailing side.
    const int leading = static_cast<int>(std::floor(side));
    const int trailing = static_cast<int>(std::ceil(side));
    column_->setContentsMargins(leading, kShareLinks.topPadding, trailing,
                                kShareLinks.bottomPadding);
}

// Runs in the constructor and again on each theme change. Only the description is styled here; the
// headers and tabs are given ui_ when they are created.
void ShareLinksScreen::applyTheme() {
    const auto &t = ui_.theme.theme();
    description_->setFont(t.font(t.text.bodyMedium));
    paintShareLabel(description_, t.colors.onSurfaceVariant);
    description_->setAlignment(shareLeadingAlignment(this));
}

// ---------- actions ----------

bool ShareLinksScreen::isMasterHost() const {
    // The role counts only together with a session, so an owner role left in the inputs after the
    // session has ended does not block joining.
    return hasSession() && inputs_.role == app::share_link::ShareRole::owner;
}

// Without a sink the event is dropped, and with it any completion it carries, so a reload that
// waits for that completion does not happen.
void ShareLinksScreen::add(std::shared_ptr<app::share_link::ShareLinkEvent> event) {
    if (actions_.addEvent) {
        actions_.addEvent(std::move(event));
    }
}

void ShareLinksScreen::showMessage(const QString &text) {
    if (actions_.showMessage) {
        actions_.showMessage(text);
    } else {
        components::CustomSnackBar::showMessage(text);
    }
}

// The shared reload behind the pull gesture, the header button, the invitations' retry and the
// completions of link events. The owner's onReload replaces both loads below; it is not run in
// addition to them.
void ShareLinksScreen::refresh() {
    if (actions_.onReload) {
        actions_.onReload();
        return;
    }
    // The callbacks are empty because the loaded lists come back through render(), not through the
    // events.
    add(std::make_shared<app::share_link::LoadMyShareLinksEvent>(
        [](const std::vector<app::share_link::ShareLinkView> &) {}));
    add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>(
        [](const std::vector<app::share_link::ConnectionHistoryView> &) {}));
}

// Refuses only when the user hosts the running session; with any other role the event is sent. The
// test sits here and not just in the tabs' canJoin flags, so it also covers direct calls to this
// public method.
void ShareLinksScreen::joinLink(const QString &shortId, ShareJoinMode mode) {
    if (isMasterHost()) {
        showMessage(shareInlineText(
            locale(), QStringLiteral("End the current host session before joining another one."),
            QStringLiteral("Сначала завершите текущую host-сессию.")));
        return;
    }
    add(std::make_shared<app::share_link::JoinShareLinkEvent>(shortId, mode));
}

void ShareLinksScreen::createLink(const QString &name, app::share_link::ShareLinkMode mode) {
    // The new invitation is listed by this page, not shared at once.
    add(std::make_shared<app::share_link::CreateShareLinkEvent>(name, mode, false));
    // Whatever the creation's outcome, the overview is listed again.
    const QPointer<ShareLinksScreen> self(this);
    // The delay may end after the screen is gone. The QPointer is null by then, and the reload is
    // skipped.
    ui_.scheduler.schedule(kShareLinks.reloadAfterCreateMs, this, [self] {
        if (self) {
            self->refresh();
        }
    });
}

// The completion receives the renamed link but ignores it and reloads the lists. Because of that
// parameter it cannot use overviewReload(), whose function takes none.
void ShareLinksScreen::renameLink(const QString &shortId, const QString &name) {
    const QPointer<ShareLinksScreen> self(this);
    add(std::make_shared<app::share_link::RenameShareLinkEvent>(
        shortId, name, [self](const app::share_link::ShareLinkView &) {
            if (self) {
                self->refresh();
            }
        }));
}

namespace {

// A link event's completion: the overview lists again while it is shown.
std::function<void()> overviewReload(ShareLinksScreen *screen) {
    // The returned function is stored in an event that can outlive the screen. A captured raw
    // pointer would dangle then, while the QPointer turns null.
    const QPointer<ShareLinksScreen> self(screen);
    return [self] {
        if (self) {
            self->refresh();
        }
    };
}

} // namespace

// Nothing is taken off the page here. The card changes only after the event completes and the
// reload brings new inputs; restoring and revoking work the same way.
void ShareLinksScreen::deleteLink(const QString &shortId) {
    add(std::make_shared<app::share_link::DeleteShareLinkEvent>(shortId, overviewReload(this)));
}

void ShareLinksScreen::restoreLink(const QString &shortId) {
    add(std::make_shared<app::share_link::RestoreShareLinkEvent>(shortId, overviewReload(this)));
}

void ShareLinksScreen::revokeLink(const QString &shortId) {
    add(std::make_shared<app::share_link::RevokeShareLinkEvent>(shortId, overviewReload(this)));
}

void ShareLinksScreen::forceSync() {
    add(std::make_shared<app::share_link::ForceSyncEvent>());
}

// This name hides QObject::disconnect() inside the class, so breaking a signal connection from
// here needs the qualified name.
void ShareLinksScreen::disconnect() {
    const QPointer<ShareLinksScreen> self(this);
    // The next state re-renders the screen; the completion only repaints a
    // screen that is still there.
    add(std::make_shared<app::share_link::CloseShareSessionEvent>(
        [self] {
            if (self) {
                // Only schedules a repaint of what is already there; it neither reads new inputs
                // nor reloads the lists.
                self->update();
            }
        },
        true));
}

// No completion is attached, so the controls show the new mode only once the owner renders a state
// that contains it.
void ShareLinksScreen::changeMode(app::playback::ControllerMode mode) {
    add(std::make_shared<app::share_link::ChangeControllerModeEvent>(mode));
}

// Has no built-in fallback, unlike the sheets and messages: without the owner's action the request
// does nothing. The anchor is the whole screen, not the card that was pressed.
void ShareLinksScreen::showPlaybackHistory(const QString &shortId) {
    if (actions_.showPlaybackHistory) {
        actions_.showPlaybackHistory(this, shortId);
    }
}

} // namespace lirva::app::screens::share_link
