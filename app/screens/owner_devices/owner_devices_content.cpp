/*
 * Shows the devices page as a column of blocks and keeps it in step with its inputs. Each render
 * stores the inputs, derives an overview from them and hands it to one method per block. The
 * connection, body and error blocks remember what they last showed and are rebuilt only when that
 * differs, so frequent renders leave the widgets alone. A theme, locale or direction change
 * forgets those records first, which forces a rebuild from the stored inputs. Presses leave
 * through the actions, and what they change is seen only at a later render.
 */
#include "app/screens/owner_devices/owner_devices_content.h"

#include "app/components/base_icon_button.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/state_panels.h"
#include "app/screens/owner_devices/owner_device_connection_panel.h"
#include "app/screens/owner_devices/owner_devices_card.h"
#include "app/screens/owner_devices/owner_devices_style.h"
#include "app/screens/owner_devices/owner_devices_text.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/owner_devices_overview.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::owner_devices {

namespace {

using app::share_link::OwnerDevicesOverview;
using Body = OwnerDevicesOverview::Body;
using components::Glyph;
using share_link::shareInlineText;

// What the main block shows; it is made again only when this changes.
struct BodyModel {
    Body body = Body::empty;
    // Filled only for Body::list. For other bodies it stays empty, so a song change cannot rebuild
    // a block that shows no devices.
    std::vector<OwnerDeviceTileModel> tiles{};
    // This and the error are filled only for Body::signIn, for the same reason.
    bool signingIn = false;
    std::optional<QString> signInError{};

    friend bool operator==(const BodyModel &, const BodyModel &) = default;
};

// What the connection panel shows.
struct ConnectionModel {
    bool connecting = false;
    // Only the address is compared and it is never read through: another attempt object makes a
    // new panel, the same object does not.
    const void *attempt = nullptr;

    friend bool operator==(const ConnectionModel &, const ConnectionModel &) = default;
};

// A block of the column: a gap above it, hidden while it holds nothing.
QWidget *addSlot(QVBoxLayout *column, int gap, const QString &key, QWidget *parent) {
    auto *slot = new QWidget(parent);
    slot->setObjectName(key);
    auto *box = new QVBoxLayout(slot);
    // The gap belongs to the slot and not to the column, whose spacing is 0, so a hidden slot
    // takes its gap with it and two hidden neighbours leave no hole.
    box->setContentsMargins(0, gap, 0, 0);
    box->setSpacing(0);
    slot->hide();
    column->addWidget(slot);
    return slot;
}

// Replaces what `slot` holds by `widget` (or nothing). The old view may be
// running the very press that led here: it goes once control is back in
// the event loop.
void fillSlot(QWidget *slot, QWidget *widget) {
    // Valid only for slots made by addSlot, which gives them a QVBoxLayout.
    auto *box = static_cast<QVBoxLayout *>(slot->layout());
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion waits for the event loop, so without hiding it the old view would stay
            // visible beside the new one until then.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees the layout's entry, not the
        // widget.
        delete item;
    }
    if (widget != nullptr) {
        box->addWidget(widget);
    }
    slot->setVisible(widget != nullptr);
}

} // namespace

struct OwnerDevicesContent::Parts {
    // The page's own copy, so it can render again on a theme or locale change without asking its
    // owner.
    std::unique_ptr<OwnerDevicesContentInputs> inputs;
    OwnerDevicesOverview overview;
    QScrollArea *scroll = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
    components::ModernIconBadge *introBadge = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
    components::BaseIconButton *refresh = nullptr;
    QWidget *sessionSlot = nullptr;
    // Becomes null by itself once the panel is destroyed, but not yet while a deleteLater is
    // pending; whoever removes the panel clears it by hand.
    QPointer<share_link::SharedSessionPanel> sessionPanel;
    QWidget *connectionSlot = nullptr;
    // Empty means that no panel is shown or that the next render must make it again.
    std::optional<ConnectionModel> connectionShown;
    QWidget *bodySlot = nullptr;
    std::optional<BodyModel> bodyShown;
    QWidget *progress = nullptr;
    QWidget *errorSlot = nullptr;
    // The error the notice shows, once it was made.
    std::optional<QString> errorShown;
    // Needed beside errorShown, whose empty value already means "no error shown" and so cannot
    // also mean "make it again".
    bool errorMade = false;
};

OwnerDevicesContent::OwnerDevicesContent(ui::UiContext ui, const OwnerDevicesContentInputs &inputs,
                                         OwnerDevicesContentActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)), d_(std::make_unique<Parts>()) {
    setObjectName(QStringLiteral("owner_devices_content"));
    // Stored before anything can render, since render writes into this object.
    d_->inputs = std::make_unique<OwnerDevicesContentInputs>(inputs);
    // The order counts: setupFrame makes the body and column that the intro and all slots are put
    // into, and the calls to addSlot fix the blocks' order from top to bottom.
    setupFrame();
    setupIntro();
    d_->sessionSlot = addSlot(d_->column, kOwnerDevices.blockGap,
                              QStringLiteral("owner_devices_session_slot"), d_->body);
    d_->connectionSlot = addSlot(d_->column, kOwnerDevices.blockGap,
                                 QStringLiteral("owner_devices_connection_slot"), d_->body);
    d_->bodySlot = addSlot(d_->column, kOwnerDevices.blockGap,
                           QStringLiteral("owner_devices_body_slot"), d_->body);
    d_->progress = addSlot(d_->column, kOwnerDevices.smallGap,
                           QStringLiteral("owner_devices_progress_slot"), d_->body);
    // Made once and kept. This slot never goes through fillSlot; renderNotices only shows or hides
    // it.
    d_->progress->layout()->addWidget(share_link::shareTabLoadingBar(
        ui_, QStringLiteral("owner_devices_progress"), d_->progress));
    d_->errorSlot = addSlot(d_->column, kOwnerDevices.smallGap,
                            QStringLiteral("owner_devices_error_slot"), d_->body);
    // Takes the spare height below the last block, so a short page keeps its blocks at the top.
    d_->column->addStretch(1);
    // The built blocks took their colours when they were made, so equal models would leave them in
    // the old theme. Forgetting the records makes the render below replace them.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        applyTheme();
        d_->connectionShown.reset();
        d_->bodyShown.reset();
        d_->errorMade = false;
        render(*d_->inputs);
    });
    applyTheme();
    render(inputs);
}

// Defined here because the unique_ptr can delete Parts only where that type is complete.
OwnerDevicesContent::~OwnerDevicesContent() = default;

void OwnerDevicesContent::setupFrame() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    d_->scroll = new QScrollArea(this);
    d_->scroll->setObjectName(QStringLiteral("owner_devices_list"));
    d_->scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, which goes with the horizontal bar being off: texts
    // wrap instead of running out sideways.
    d_->scroll->setWidgetResizable(true);
    d_->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::OverlayScrollBar::install(ui_.theme, d_->scroll);
    auto *page = new QWidget(d_->scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(kOwnerDevices.pagePadding, kOwnerDevices.pagePadding,
                               kOwnerDevices.pagePadding, kOwnerDevices.pagePadding);
    // A column at most this wide, centred: the stretches take only what the
    // column cannot.
    d_->body = new QWidget(page);
    d_->body->setMaximumWidth(kOwnerDevices.maxWidth);
    d_->column = new QVBoxLayout(d_->body);
    d_->column->setContentsMargins(0, 0, 0, 0);
    d_->column->setSpacing(0);
    // With a maximum of 600 and 1000 available, the column gets 600 and each side 200; with 500
    // available the column takes it all.
    centre->addStretch(0);
    centre->addWidget(d_->body, 1);
    centre->addStretch(0);
    // Has to come before the fill is switched off below: QScrollArea::setWidget turns
    // autoFillBackground on for the widget it is given.
    d_->scroll->setWidget(page);
    // The page's own ground shows through the scroll area.
    page->setAutoFillBackground(false);
    d_->scroll->viewport()->setAutoFillBackground(false);
    // Pulling past the top (or the refresh key) reloads without waiting.
    auto *refresher = new ui::CustomRefresher(
        ui_, d_->scroll,
        [this] {
            if (actions_.onRefresh) {
                actions_.onRefresh();
            }
        },
        {}, this);
    // The refresher goes into the layout in place of the scroll area it was given.
    outer->addWidget(refresher);
}

void OwnerDevicesContent::setupIntro() {
    auto *intro = new QWidget(d_->body);
    intro->setObjectName(QStringLiteral("owner_devices_intro"));
    auto *row = new QHBoxLayout(intro);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kOwnerDevices.introGap);
    d_->introBadge =
        new components::ModernIconBadge(ui_, Glyph::devices, kOwnerDevices.introTile, std::nullopt,
                                        kOwnerDevices.introGlyph, false, intro);
    row->addWidget(d_->introBadge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kOwnerDevices.rowLineGap);
    d_->title = new QLabel(intro);
    d_->title->setObjectName(QStringLiteral("owner_devices_title"));
    d_->title->setWordWrap(true);
    d_->subtitle = new QLabel(intro);
    d_->subtitle->setObjectName(QStringLiteral("owner_devices_subtitle"));
    d_->subtitle->setWordWrap(true);
    texts->addWidget(d_->title);
    texts->addWidget(d_->subtitle);
    row->addLayout(texts, 1);
    components::IconButtonOptions options;
    options.key = QStringLiteral("owner_devices_refresh");
    options.showShadow = false;
    options.action = [this] {
        if (actions_.onRefresh) {
            actions_.onRefresh();
        }
    };
    // Made without a text; render supplies the label and tooltip, so they follow the locale.
    d_->refresh = new components::BaseIconButton(ui_, Glyph::refresh, QString(), options, intro);
    row->addWidget(d_->refresh, 0, Qt::AlignTop);
    d_->column->addWidget(intro);
}

void OwnerDevicesContent::applyTheme() {
    const auto &t = ui_.theme.theme();
    // The only ground painted for the page: the viewport and the inner page leave theirs out, so
    // this palette colour shows behind the blocks.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, t.colors.surface);
    setPalette(ground);
    ui::theme::TextStyle titleStyle = t.text.headlineSmall;
    titleStyle.weight = QFont::ExtraBold;
    d_->title->setFont(t.font(titleStyle));
    share_link::setTextColor(d_->title, t.colors.onSurface);
    d_->subtitle->setFont(t.font(t.text.bodyMedium));
    share_link::setTextColor(d_->subtitle, t.colors.onSurfaceVariant);
}

void OwnerDevicesContent::render(const OwnerDevicesContentInputs &inputs) {
    // The theme and locale handlers pass the stored inputs themselves, and these need no copy onto
    // themselves.
    if (d_->inputs.get() != &inputs) {
        *d_->inputs = inputs;
    }
    // Must precede the block methods below, which read the overview and not the raw state to
    // decide what is shown.
    d_->overview = app::share_link::ownerDevicesOverview(d_->inputs->state, d_->inputs->devices);
    const QLocale here = locale();
    d_->title->setText(ownerDevicesTitle(here));
    d_->subtitle->setText(ownerDevicesSubtitle(here));
    for (QLabel *label : {d_->title, d_->subtitle}) {
        share_link::alignToLeadingEdge(label, layoutDirection());
    }
    const QString refreshTip =
        shareInlineText(here, QStringLiteral("Refresh"), QStringLiteral("Обновить"));
    d_->refresh->setSemanticLabel(refreshTip);
    d_->refresh->setTooltipText(refreshTip);
    // Without a handler the button is visibly disabled, rather than a press that does nothing.
    d_->refresh->setEnabled(static_cast<bool>(actions_.onRefresh));
    renderSessionPanel();
    renderConnectionPanel();
    renderBody();
    renderNotices();
}

// Unlike the other blocks, a panel that is already there is updated in place by its own render,
// and is replaced only after it was removed.
void OwnerDevicesContent::renderSessionPanel() {
    if (!d_->overview.sessionPanelShown) {
        if (d_->sessionPanel) {
            fillSlot(d_->sessionSlot, nullptr);
            // The old panel lives on until the event loop deletes it. If the pointer were kept, a
            // render before that would update the dying panel and never make a new one.
            d_->sessionPanel = nullptr;
        }
        return;
    }
    if (d_->sessionPanel) {
        d_->sessionPanel->render(d_->inputs->state);
        return;
    }
    share_link::SharedSessionPanelActions actions;
    actions.onModeChanged = actions_.onModeChanged;
    actions.onSync = actions_.onSync;
    actions.onDisconnect = actions_.onDisconnect;
    // The handlers are copied in here once; later renders pass only the state.
    d_->sessionPanel =
        new share_link::SharedSessionPanel(ui_, d_->inputs->state, std::move(actions), d_->body);
    fillSlot(d_->sessionSlot, d_->sessionPanel);
}

void OwnerDevicesContent::renderConnectionPanel() {
    if (!d_->overview.connectionPanelShown) {
        // The test avoids emptying a slot that is empty already.
        if (d_->connectionShown) {
            d_->connectionShown.reset();
            fillSlot(d_->connectionSlot, nullptr);
        }
        return;
    }
    const ConnectionModel model{d_->overview.connecting,
                                d_->inputs->state.ownerDeviceConnectionAttempt.get()};
    // An empty record equals no model, so the first render and any render after a reset go on to
    // build.
    if (d_->connectionShown == model) {
        return;
    }
    // If an attempt ends with the same object, connecting goes from true to false, the models
    // differ and the panel is made again with its new wording.
    d_->connectionShown = model;
    fillSlot(d_->connectionSlot, new OwnerDeviceConnectionPanel(
                                     ui_, model.connecting, actions_.onRetryConnection,
                                     d_->inputs->state.ownerDeviceConnectionAttempt, d_->body));
}

void OwnerDevicesContent::renderBody() {
    BodyModel model;
    model.body = d_->overview.body;
    if (model.body == Body::list) {
        model.tiles = ownerDeviceTiles(locale(), d_->overview, d_->inputs->songs);
    }
    if (model.body == Body::signIn) {
        model.signingIn = d_->inputs->signingIn;
        model.signInError = d_->inputs->signInError;
    }
    // Equal models keep the present widgets, and with them the focus or a press in progress.
    if (d_->bodyShown == model) {
        return;
    }
    d_->bodyShown = model;
    const QLocale here = locale();
    QWidget *view = nullptr;
    switch (model.body) {
    case Body::loading: {
        auto *box = new QWidget(d_->body);
        box->setObjectName(QStringLiteral("owner_devices_loading"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new components::onboarding::BusyIndicator(ui_, box);
        spinner->setFixedSize(kOwnerDevices.loadingIndicator, kOwnerDevices.loadingIndicator);
        line->addWidget(spinner, 0, Qt::AlignCenter);
        view = box;
        break;
    }
    case Body::signIn: {
        // Stays null without an error, and the panel is then made with no notice.
        QWidget *notice = nullptr;
        if (model.signInError) {
            notice =
                new components::ModernInlineNotice(ui_, *model.signInError, Glyph::error, true);
            notice->setObjectName(QStringLiteral("owner_devices_sign_in_error"));
        }
        auto *button = new share_link::ShareSoftButton(
            ui_, Glyph::login,
            model.signingIn ? shareInlineText(here, QStringLiteral("Signing in…"),
                                              QStringLiteral("Выполняется вход…"))
                            : shareInlineText(here, QStringLiteral("Sign in with Apple"),
                                              QStringLiteral("Войти с Apple")),
            share_link::ShareSoftButton::Look{.filled = true});
        button->setObjectName(QStringLiteral("owner_devices_sign_in"));
        button->setBusy(model.signingIn);
        // No action while a sign-in runs, so a second press cannot start another. When signingIn
        // turns false the model changes, and the new button gets its action back.
        if (!model.signingIn && actions_.onSignIn) {
            button->setAction([this] {
                if (actions_.onSignIn) {
                    actions_.onSignIn();
                }
            });
        }
        auto *panel = new components::ModernStatePanel(
            ui_, Glyph::lockDevice,
            shareInlineText(here, QStringLiteral("Your music on every device"),
                            QStringLiteral("Музыка на всех ваших устройствах")),
            shareInlineText(here,
                            QStringLiteral("Sign in to see your devices, move playback between "
                                           "them, and continue from where you left off."),
                            QStringLiteral("Войдите, чтобы видеть свои устройства, переключать "
                                           "воспроизведение и продолжать с того же места.")),
            notice, {button}, false, d_->body);
        panel->setObjectName(QStringLiteral("owner_devices_account_required"));
        view = panel;
        break;
    }
    case Body::list: {
        OwnerDevicesCardActions actions;
        actions.onSelect = actions_.onSelect;
        actions.onRevoke = actions_.onRevoke;
        // The parent is given at construction because the tiles read locale() while they build
        // their texts, and a widget takes its locale from its parent.
        view = new OwnerDevicesCard(ui_, model.tiles, actions, d_->body);
        break;
    }
    // The view stays null, so fillSlot empties the slot and hides it, gap included.
    case Body::nothing:
        break;
    case Body::empty: {
        auto *panel = new components::ModernStatePanel(
            ui_, Glyph::devices,
            shareInlineText(here, QStringLiteral("No other devices yet"),
                            QStringLiteral("Других устройств пока нет")),
            shareInlineText(here,
                            QStringLiteral("They appear here when Lirva is open with your "
                                           "account."),
                            QStringLiteral("Они появятся здесь, когда Lirva будет открыт под "
                                           "вашим аккаунтом.")),
            nullptr, {}, true, d_->body);
        panel->setObjectName(QStringLiteral("owner_devices_empty"));
        view = panel;
        break;
    }
    }
    fillSlot(d_->bodySlot, view);
}

void OwnerDevicesContent::renderNotices() {
    d_->progress->setVisible(d_->overview.refreshBarShown);
    // On the first render without an error both values are empty and equal, yet errorMade is
    // false, so the slot is still set up once. The next such render stops here.
    if (d_->errorMade && d_->errorShown == d_->overview.error) {
        return;
    }
    d_->errorMade = true;
    d_->errorShown = d_->overview.error;
    QWidget *notice = nullptr;
    // Without an error the notice stays null, which clears an earlier one and hides the slot.
    if (d_->overview.error) {
        notice = new components::ModernInlineNotice(ui_, *d_->overview.error, Glyph::error, true,
                                                    d_->body);
        notice->setObjectName(QStringLiteral("owner_devices_error"));
    }
    fillSlot(d_->errorSlot, notice);
}

void OwnerDevicesContent::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A change event may come before the constructor has made the labels, and render would then
    // use null pointers.
    if (d_ == nullptr || d_->title == nullptr) {
        return;
    }
    // A new locale changes the texts, a new direction the side the labels are aligned to; other
    // changes need no render here.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        d_->connectionShown.reset();
        d_->bodyShown.reset();
        d_->errorMade = false;
        // The session panel has no record to forget, so it is removed outright; the render below
        // then makes a new one if the overview still asks for it.
        if (d_->sessionPanel) {
            fillSlot(d_->sessionSlot, nullptr);
            d_->sessionPanel = nullptr;
        }
        render(*d_->inputs);
    }
}

} // namespace lirva::app::screens::owner_devices
