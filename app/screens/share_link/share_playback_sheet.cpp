/*
 * Keeps the player's share sheet in step with two sources, the share state and the user's
 * invitation links, and turns taps into calls on the placing code's actions. The constructor
 * builds every widget once; after that a change in either bloc goes through render(), which
 * derives a new model and shows, hides or refills the existing sections. Tap handlers read model_
 * and shownReconnect_ as the last render left them. Handlers that go on working after closeSheet()
 * first copy what they need into locals, so nothing they do later depends on the sheet.
 */
#include "app/screens/share_link/share_playback_sheet.h"

#include "app/base/deep_link/share_link_short_id.h"
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/active_session_card.h"
#include "app/screens/share_link/existing_links_sheet.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/mode_button.h"
#include "app/screens/share_link/quick_reconnect_card.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/screens/share_link/share_tabs_binding.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/links/connection_history_reconnect.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ConnectionHistoryView;
using app::share_link::SharedPlaybackUiStatus;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkState;
using app::share_link::ShareLinkView;
using components::Glyph;

// Depends only on its two arguments, so the whole choice of sections can be checked without a
// widget. The session, the public link and the owner filter are settled first, because the two
// link lists are filtered by the owner.
SharePlaybackSheetModel sharePlaybackSheetModel(const ShareLinkState &state,
                                                const app::share_link::ShareLinksState &links) {
    SharePlaybackSheetModel model;
    if (state.activeSession) {
        model.session = state.activeSession->view();
    }
    // False both without a session and in a non-personal one, so the test further down needs the
    // session check as well.
    const bool personal = state.activeSession && state.activeSession->personal;
    // A running public invitation wins over the session. Without one, a non-personal session is
    // its own public link, while a personal session leaves publicLink empty; render() then shows
    // the session panel together with the join and create sections.
    if (state.activePublicInvitation) {
        model.publicLink = state.activePublicInvitation->view();
    } else if (state.activeSession && !personal) {
        model.publicLink = model.session;
    }
    if (personal) {
        model.personalOwnerId = state.activeSession->ownerId;
    }
    // Outside a personal session personalOwnerId is still empty here, so no owner is named to the
    // filter. Both calls must pass the same owner, or the two mode buttons would count links of
    // different people.
    model.controlLinks = app::share_link::liveShareLinkViews(links.myLinks, ShareLinkMode::control,
                                                             model.personalOwnerId);
    model.listenLinks = app::share_link::liveShareLinkViews(links.myLinks, ShareLinkMode::listen,
                                                            model.personalOwnerId);
    // A history without a value is handed on as an empty list, so it is treated like a user with
    // no past connections.
    model.quickReconnect = app::share_link::latestQuickReconnect(
        links.connectionHistory.value_or(std::vector<ConnectionHistoryView>()));
    return model;
}

// The switch has no default branch, which lets a compiler that checks enum switches point out a
// status added later. Several statuses share a text where the user needs no finer distinction.
QString sharedPlaybackStatusText(const l10n::CustomLocalization &texts,
                                 SharedPlaybackUiStatus status) {
    switch (status) {
    case SharedPlaybackUiStatus::connecting:
        return texts.shareStatusConnecting();
    case SharedPlaybackUiStatus::recovering:
        return texts.shareStatusReconnecting();
    case SharedPlaybackUiStatus::commandPending:
    case SharedPlaybackUiStatus::applying:
        return texts.shareStatusPublishIdle();
    case SharedPlaybackUiStatus::hostUnavailable:
        return texts.shareHostDisconnected();
    case SharedPlaybackUiStatus::unavailableOnDevice:
        return texts.shareUnavailable();
    case SharedPlaybackUiStatus::rejected:
    case SharedPlaybackUiStatus::syncError:
        return texts.shareStatusPublishError();
    // These two leave the switch for the empty text. render() hides the status line for the same
    // pair, so the two places have to change together.
    case SharedPlaybackUiStatus::idle:
    case SharedPlaybackUiStatus::synced:
        break;
    }
    return {};
}

// The order matters: the outer layout exists before the header is added to it, and all sections
// exist before the first applyTheme() and render(), which dereference their pointers unchecked.
SharePlaybackSheet::SharePlaybackSheet(ui::UiContext ui,
                                       std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                                       SharePlaybackActions actions, std::function<void()> close,
                                       QPointer<QWidget> anchor, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , bloc_(std::move(bloc))
    , actions_(std::move(actions))
    , close_(std::move(close))
    , anchor_(std::move(anchor)) {
    setObjectName(QStringLiteral("share_playback_sheet_surface"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setupHeader(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("share_playback_sheet_scroll"));
    // The content follows the viewport's width, so word-wrapped labels break at the sheet's edge;
    // with the horizontal bar off, wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    setupSections(content);
    scroll->setWidget(content);
    // The sheet's own surface shows through (setWidget turns filling on).
    content->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    outer->addWidget(scroll, 1);
    // With the sheet as context object, Qt drops this connection when the sheet is destroyed.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
    // Each bloc reports only its own state, while render() needs both. Each listener therefore
    // combines the state it was given with the other bloc's current one.
    bloc_->listen(this,
                  [this](const ShareLinkState &state) { render(state, bloc_->links().state()); });
    bloc_->links().listen(this, [this](const app::share_link::ShareLinksState &links) {
        render(bloc_->state(), links);
    });
    // Fills the sheet from the current states at once, so it doesn't depend on a later change to
    // show the right sections.
    render(bloc_->state(), bloc_->links().state());
}

// The given widget must already have a layout, as the finished header is appended through it. The
// header stays outside the scroll area, so the close button remains reachable however far the
// content is scrolled.
void SharePlaybackSheet::setupHeader(QWidget *content) {
    auto *header = new QWidget(content);
    header->setFixedHeight(kShareSheet.headerHeight);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(kShareSheet.sheetSide, 0, kShareSheet.sheetSide / 2, 0);
    // The stretch takes the free width and pushes the close button to the trailing end.
    line->addStretch(1);
    components::IconButtonOptions options;
    options.key = QStringLiteral("share_playback_sheet_close");
    options.showShadow = false;
    options.size = kShareSheet.closeGlyph;
    options.action = [this]() { closeSheet(); };
    line->addWidget(new components::BaseIconButton(
        ui_, Glyph::clear,
        shareInlineText(locale(), QStringLiteral("Close"), QStringLiteral("Закрыть")), options,
        header));
    content->layout()->addWidget(header);
}

// Creates the sections in the order they appear and keeps pointers to those that change. Nothing
// is hidden here: render() decides visibility, so a section can come and go without being rebuilt.
void SharePlaybackSheet::setupSections(QWidget *content) {
    const l10n::CustomLocalization texts;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kShareSheet.sheetSide, 0, kShareSheet.sheetSide,
                               kShareSheet.sheetBottom);
    column->setSpacing(kShareSheet.sheetGap);

    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("share_playback_sheet_title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    subtitle_ = new QLabel(content);
    subtitle_->setObjectName(QStringLiteral("share_playback_sheet_subtitle"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(kShareSheet.sectionTitleGap);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    column->addLayout(heading);

    // Text and icon sit in one widget so that a single setVisible() hides the whole row. The
    // stretches on both sides keep the pair centred.
    statusLine_ = new QWidget(content);
    auto *statusRow = new QHBoxLayout(statusLine_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(kShareSheet.pillGap);
    statusRow->addStretch(1);
    statusText_ = new QLabel(statusLine_);
    statusText_->setObjectName(QStringLiteral("share_sheet_playback_status"));
    statusRow->addWidget(statusText_);
    auto *info = new components::LirvaIcon(Glyph::info, kShareSheet.pillGlyph, {}, statusLine_);
    info->setObjectName(QStringLiteral("share_sheet_playback_error_details"));
    // Stored as a plain QWidget, but applyTheme() casts it back to LirvaIcon, so the object put
    // here must stay of that type.
    statusInfo_ = info;
    statusRow->addWidget(info);
    statusRow->addStretch(1);
    column->addWidget(statusLine_);

    activeCard_ = new ActiveSessionCard(ui_, actions_.webHost, content);
    column->addWidget(activeCard_);

    // The running session, managed through the bloc.
    panel_ = new SharedSessionPanel(ui_, bloc_->state(), sharedSessionPanelActions(bloc_), content);
    column->addWidget(panel_);

    // The callback looks up shownReconnect_ at the moment of the tap instead of capturing an item,
    // so it uses the connection shown last. The check covers a tap that arrives after render() has
    // cleared it.
    reconnect_ = new QuickReconnectCard(
        ui_,
        [this](ShareJoinMode mode) {
            if (shownReconnect_) {
                joinHistory(*shownReconnect_, mode);
            }
        },
        content);
    column->addWidget(reconnect_);

    join_ = new JoinByLinkCard(
        ui_, actions_.webHost,
        [this](const QString &input, ShareJoinMode mode) { joinByLink(input, mode); }, content);
    column->addWidget(join_);

    auto *create = new ShareSheetSection(ui_, texts.shareCreateInvitation(), content);
    create->setObjectName(QStringLiteral("share_sheet_create_section"));
    remoteMode_ = new ModeButton(ui_, Glyph::touchApp);
    remoteMode_->setObjectName(QStringLiteral("share_mode_remote"));
    remoteMode_->setAction([this]() { onModeSelected(ShareLinkMode::control); });
    listenMode_ = new ModeButton(ui_, Glyph::headphones);
    listenMode_->setObjectName(QStringLiteral("share_mode_listen"));
    listenMode_->setAction([this]() { onModeSelected(ShareLinkMode::listen); });
    // A bare wrapper whose layout margin supplies the indent; the visible line is the child inside
    // it. dividerLine_ has to be set before indentDivider() runs, because that method uses it
    // directly.
    auto *divider = new QWidget;
    auto *dividerLine = new QHBoxLayout(divider);
    dividerLine_ = dividerLine;
    indentDivider();
    auto *hairline = new QWidget(divider);
    hairline->setObjectName(QStringLiteral("share_sheet_divider"));
    hairline->setFixedHeight(kShareSheet.hairline);
    // The line is nothing but its filled background. applyTheme() finds it by its object name and
    // sets the palette colour, so renaming it would leave it with the default colour.
    hairline->setAutoFillBackground(true);
    dividerLine->addWidget(hairline);
    create->addChild(remoteMode_);
    create->addChild(divider);
    create->addChild(listenMode_);
    create_ = create;
    column->addWidget(create_);

    allInvites_ =
        new ShareActionButton(ui_, Glyph::settings, texts.shareAllInvitesHistory(),
                              ShareActionButton::Kind::plain, kShareSheet.actionMinHeight, content);
    allInvites_->setObjectName(QStringLiteral("share_sheet_all_invitations"));
    allInvites_->setBold(false);
    // The callback is tested once, here, which is enough because actions_ isn't changed after
    // construction.
    if (actions_.openShareLinks) {
        allInvites_->setAction([this]() { navigateToShareLinks(); });
    }
    column->addWidget(allInvites_);
    // Takes up spare height, so the visible sections stay together at the top when others are
    // hidden.
    column->addStretch(1);
}

// The section's padding is taken off the indent because the divider lies inside the section. With
// an indent of 60 and a padding of 16, for example, the margin would be 44.
void SharePlaybackSheet::indentDivider() {
    // Past the mode buttons' icons, at the leading edge.
    const int indent = kShareSheet.dividerIndent - kShareSheet.sectionPadding;
    // Box layouts mirror the order of their items in a right-to-left window, but not their
    // contents margins, so the side is chosen by hand.
    if (layoutDirection() == Qt::RightToLeft) {
        dividerLine_->setContentsMargins(0, 0, indent, 0);
    } else {
        dividerLine_->setContentsMargins(indent, 0, 0, 0);
    }
}

// The divider's margin is set for one direction, so it has to be worked out again when the
// direction changes while the sheet is open.
void SharePlaybackSheet::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        indentDivider();
    }
}

// Can be called any number of times: each call sets texts and visibility from the arguments alone
// and keeps nothing from the previous state, apart from the contents of cards it hides.
void SharePlaybackSheet::render(const ShareLinkState &state,
                                const app::share_link::ShareLinksState &links) {
    const l10n::CustomLocalization texts;
    // Replaced as a whole before anything is drawn, so the lists onModeSelected() reads match the
    // counts on the buttons.
    model_ = sharePlaybackSheetModel(state, links);
    const bool inSession = model_.session.has_value();
    title_->setText(inSession ? texts.shareScreenTitle() : texts.shareListenMode());
    subtitle_->setText(inSession ? texts.shareSessionActiveSubtitle()
                                 : texts.shareNoSessionSubtitle());

    // A status is shown only within a session. An error left in the state after the session ended
    // therefore stays invisible, since its icon is part of this row.
    const bool statusShown = inSession &&
                             state.sharedPlaybackStatus != SharedPlaybackUiStatus::synced &&
                             state.sharedPlaybackStatus != SharedPlaybackUiStatus::idle;
    statusLine_->setVisible(statusShown);
    statusText_->setText(sharedPlaybackStatusText(texts, state.sharedPlaybackStatus));
    // A missing error and one made of blanks both become an empty string, which hides the icon;
    // anything else becomes its tooltip.
    const QString detail = state.sharedPlaybackError.value_or(QString()).trimmed();
    statusInfo_->setVisible(!detail.isEmpty());
    statusInfo_->setToolTip(detail);

    // The card is filled only when there is a link, because dereferencing an empty optional is
    // undefined. Hidden, it keeps its former contents until the next link replaces them.
    activeCard_->setVisible(model_.publicLink.has_value());
    if (model_.publicLink) {
        activeCard_->setLink(*model_.publicLink);
    }
    panel_->setVisible(inSession);
    if (inSession) {
        panel_->render(state);
    }

    // Joining and creating are offered while no public link runs. With no session this is true;
    // with a personal session and no invitation it is also true, so these sections appear below
    // the panel; with a non-personal session it is false.
    const bool offersJoin = !model_.publicLink.has_value();
    // Emptied together with the join section, which also disarms the reconnect card's callback.
    shownReconnect_ = offersJoin ? model_.quickReconnect : std::nullopt;
    reconnect_->setVisible(shownReconnect_.has_value());
    if (shownReconnect_) {
        reconnect_->setItem(*shownReconnect_);
    }
    reconnect_->setLoading(state.isLoading);
    join_->setVisible(offersJoin);
    join_->setLoading(state.isLoading);
    create_->setVisible(offersJoin);

    // Zero links give no count at all rather than a 0; three links give 3.
    const auto count = [](const std::vector<ShareLinkView> &links) -> std::optional<int> {
        return links.empty() ? std::nullopt : std::optional(static_cast<int>(links.size()));
    };
    const int controls = static_cast<int>(model_.controlLinks.size());
    const int listens = static_cast<int>(model_.listenLinks.size());
    // With 0 links the subtitle says there are none, with 2 it is the existing-links text
    // containing "2". onModeSelected() splits on the same condition: create in the first case,
    // choose in the second.
    remoteMode_->setTexts(texts.shareControlMode(),
                          controls == 0
                              ? texts.shareControlNoLinksSubtitle()
                              : texts.shareControlExistingLinks(QString::number(controls)));
    remoteMode_->setCount(count(model_.controlLinks));
    remoteMode_->setLoading(state.isLoading);
    listenMode_->setTexts(texts.shareListenMode(),
                          listens == 0 ? texts.shareListenNoLinksSubtitle()
                                       : texts.shareListenExistingLinks(QString::number(listens)));
    listenMode_->setCount(count(model_.listenLinks));
    listenMode_->setLoading(state.isLoading);
}

// Without a callback this does nothing. With one, the sheet may be gone on return, so callers use
// only locals and parameters they own afterwards.
void SharePlaybackSheet::closeSheet() {
    if (close_) {
        close_();
    }
}

void SharePlaybackSheet::joinByLink(const QString &input, ShareJoinMode mode) {
    // The one reading of a pasted invitation (the sentence the app copies,
    // a link with or without its scheme, a code); text without a short id
    // is ignored and the sheet stays as it is.
    const std::optional<QString> shortId = base::deep_link::pastedShareLinkShortId(input);
    if (!shortId) {
        return;
    }
    // Copied before closing, because actions_ belongs to the sheet. The parsed id is a local too,
    // and the input reference isn't read again.
    const auto join = actions_.onJoinLink;
    closeSheet();
    if (join) {
        join(*shortId, mode);
    }
}

// The item is a reference into shownReconnect_, so the id is copied out before the sheet closes. A
// missing or blank id is ignored and leaves the sheet open.
void SharePlaybackSheet::joinHistory(const ConnectionHistoryView &item, ShareJoinMode mode) {
    // A history item's short id came from the backend: taken as it is.
    const QString shortId = item.shortId.value_or(QString()).trimmed();
    if (shortId.isEmpty()) {
        return;
    }
    const auto join = actions_.onJoinLink;
    closeSheet();
    if (join) {
        join(shortId, mode);
    }
}

// Creates an invitation when the mode has no live link, otherwise lets the user choose among the
// existing ones. The list is copied because it must outlast both the sheet and any render that
// replaces model_.
void SharePlaybackSheet::onModeSelected(ShareLinkMode mode) {
    std::vector<ShareLinkView> links =
        mode == ShareLinkMode::control ? model_.controlLinks : model_.listenLinks;
    const SharePlaybackActions actions = actions_;
    // Here the action runs before the sheet closes, the reverse of the joining handlers.
    if (links.empty()) {
        if (actions.onCreateLink) {
            actions.onCreateLink(mode);
        }
        closeSheet();
        return;
    }
    // The chooser opens over the anchor, not over the closing sheet. QPointer turns null if the
    // anchor is destroyed during closing, and then no chooser is opened.
    const QPointer<QWidget> anchor = anchor_;
    const ui::UiContext ui = ui_;
    closeSheet();
    if (!anchor) {
        return;
    }
    // The callbacks hold their own copies of the actions and don't capture the sheet, since they
    // run after it has closed. Either action may be empty, so each is tested when called.
    openExistingLinksSheet(
        anchor, ui, std::move(links), mode, actions.webHost,
        [join = actions.onJoinLink](const QString &shortId, ShareJoinMode joinMode) {
            if (join) {
                join(shortId, joinMode);
            }
        },
        [create = actions.onCreateLink, mode]() {
            if (create) {
                create(mode);
            }
        });
}

void SharePlaybackSheet::navigateToShareLinks() {
    // Taken out of the member first, so it can still be called once the sheet has closed.
    const auto open = actions_.openShareLinks;
    closeSheet();
    if (open) {
        open();
    }
}

// Runs once during construction and again on each theme change, so it only sets fonts and colours
// and can be repeated freely.
void SharePlaybackSheet::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle titleStyle = t.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    title_->setFont(t.font(titleStyle));
    paintShareLabel(title_, t.colors.onSurface);
    subtitle_->setFont(t.font(t.text.bodyMedium));
    paintShareLabel(subtitle_, t.hint);
    statusText_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(statusText_, t.hint);
    static_cast<components::LirvaIcon *>(statusInfo_)->setColor(t.hint);
    for (auto *hairline : findChildren<QWidget *>(QStringLiteral("share_sheet_divider"))) {
        // The palette is copied and a single role changed, which leaves the widget's other colours
        // as they were.
        QPalette palette = hairline->palette();
        palette.setColor(QPalette::Window, t.divider);
        hairline->setPalette(palette);
    }
}

} // namespace lirva::app::screens::share_link
