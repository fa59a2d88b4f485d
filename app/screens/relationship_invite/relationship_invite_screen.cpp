/*
 * Takes a pasted invitation link or code, fetches a preview of it, and lets the person accept it.
 * What is on screen follows from state_: handlers and finished calls change it and then call
 * render(), which brings the panel, the input and the status area in line. Input goes through
 * previewInput() to load() and loadAsync(), and acceptance through accept() to acceptAsync(); both
 * coroutines check that the screen still exists before touching it. A load also has a number, so
 * that an answer overtaken by newer input is dropped. Texts follow the widget's locale, and a
 * change of language or theme writes them anew.
 */
#include "app/screens/relationship_invite/relationship_invite_screen.h"

#include "app/components/icon_buttons.h"
#include "app/components/input_base.h"
#include "app/components/link_action_field.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/state_panels.h"
#include "app/screens/relationship_invite/relationship_invite_parts.h"
#include "app/screens/relationship_invite/relationship_invite_style.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/share_link/relationships/relationship_invite_token.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/spawn.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace lirva::app::screens::relationship_invite {

namespace {

using components::Glyph;
using share_link::ShareActionButton;

using Preview = std::optional<app::share_link::RelationshipInvitePreviewView>;

// A call without a backend fails like any other local error.
[[noreturn]] void inviteNoGateway() {
    // Thrown inside the try blocks of the two coroutines, so it ends up as the error text on
    // screen and does not leave them.
    throw std::runtime_error("the relationships backend is not available");
}

} // namespace

RelationshipInviteScreen::RelationshipInviteScreen(RelationshipInviteScreenDeps deps,
                                                   QWidget *parent)
    : QWidget(parent)
    , ui_(deps.ui)
    , close_(std::move(deps.close))
    , calls_(std::move(deps.calls))
    , webHost_(std::move(deps.webHost)) {
    setObjectName(QStringLiteral("relationship_invite_screen"));
    const QString initial = deps.initialInput.trimmed();
    // Must come before setupView(), which puts the token into the field as its first text.
    state_.token = initial;
    setupView();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        applyTexts();
        // The signature covers texts and glyph but no colours. Without clearing it, renderPanel()
        // would find nothing changed and keep the panel made under the old theme.
        panelSignature_.clear();
        render();
        update();
    });
    render();
    // An initial input is previewed at once, without the check button. This comes last because
    // load() renders and so needs the finished view.
    if (!initial.isEmpty()) {
        load(initial);
    }
}

RelationshipInviteScreen::~RelationshipInviteScreen() = default;

// Asked afresh each time and not stored, so a text made after a locale change is in the new
// language.
bool RelationshipInviteScreen::russian() const {
    return share_link::writesRussian(locale());
}

QString RelationshipInviteScreen::text(const char *english, const char *russianText) const {
    return russian() ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

QString RelationshipInviteScreen::languageCode() const {
    return russian() ? QStringLiteral("ru") : QStringLiteral("en");
}

// Builds what lasts as long as the screen. The extra_ widget holds the input with the status area
// below it; the panel around it is not made here but by the first renderPanel().
void RelationshipInviteScreen::setupView() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    host_ = new InviteColumnHost;
    hostGrid_ = new QGridLayout(host_);
    hostGrid_->setContentsMargins(0, 0, 0, 0);
    extra_ = new QWidget(host_);
    auto *column = ui::marginlessColumn(extra_);
    // Needs extra_ as its parent, and makes the inputSection_ that is added on the next line.
    setupInput();
    column->addWidget(inputSection_);
    status_ = new QWidget(extra_);
    new QVBoxLayout(status_);
    status_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(status_);
    auto *corner = new QWidget(host_);
    auto *cornerRow = new QHBoxLayout(corner);
    const int inset = kRelationshipInvite.closeInset;
    cornerRow->setContentsMargins(inset, inset, inset, inset);
    auto *closeButton = new components::CloseIconButton(
        ui_, [this] { close(); }, text("Close", "Закрыть"),
        QStringLiteral("relationship_invite_close"), corner);
    closeButton->setObjectName(QStringLiteral("relationship_invite_close"));
    cornerRow->addWidget(closeButton);
    closeButton_ = corner;
    // The button's corner shares cell 0, 0 with the panel that comes later, so it lies over the
    // panel and takes no row of its own.
    hostGrid_->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignTrailing);
    outer->addWidget(new components::ModernStateView(ui_.theme, host_, this));
}

void RelationshipInviteScreen::setupInput() {
    inputSection_ = new QWidget(extra_);
    auto *column = ui::marginlessColumn(inputSection_);
    inputLabel_ = new QLabel(inputSection_);
    column->addWidget(inputLabel_);
    column->addSpacing(kRelationshipInvite.labelGap);
    auto *row = new QHBoxLayout;
    row->setSpacing(kRelationshipInvite.linkGap);
    linkIcon_ =
        new components::LirvaIcon(Glyph::link, kRelationshipInvite.linkGlyph, {}, inputSection_);
    row->addWidget(linkIcon_);
    components::InputBaseOptions options;
    options.initialText = state_.token;
    options.fieldName = QStringLiteral("relationship_invite_input");
    options.clearButtonKey = QStringLiteral("relationship_invite_clear");
    // Submitting the field takes the same path as the check button, so both parse the text in one
    // place.
    options.onSubmitted = [this](const QString &) { previewInput(); };
    input_ = new components::InputBase(ui_, std::move(options), inputSection_);
    // A link: no capitals, corrections or suggestions of the keyboard.
    input_->field()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                         Qt::ImhNoPredictiveText);
    row->addWidget(input_, 1);
    column->addLayout(row);
    column->addSpacing(kRelationshipInvite.checkGap);
    checkRow_ = new QHBoxLayout;
    column->addLayout(checkRow_);
    // Comes last, as it writes to the label, field, icon and row made above.
    applyTexts();
}

// Sets whatever depends on language, theme or direction. It also replaces the check button, and
// the new one has no handler, so callers must render() afterwards or the button stays disabled.
void RelationshipInviteScreen::applyTexts() {
    const QString label = text("Invitation link or code", "Ссылка или код");
    inputLabel_->setText(label);
    input_->field()->setAccessibleName(label);
    input_->field()->setPlaceholderText(
        QStringLiteral("https://") + (webHost_.isEmpty() ? QStringLiteral("lirva.app") : webHost_) +
        QStringLiteral("/invite/…"));
    // The button's width follows its label: made anew for a new language.
    delete check_;
    // The old button left its row when it was deleted, so the new one takes its place there alone.
    check_ = inviteActionButton(ui_, text("Check invitation", "Проверить приглашение"),
                                Glyph::arrowForward, inputSection_);
    check_->setObjectName(QStringLiteral("relationship_invite_preview"));
    checkRow_->addWidget(check_, 0, Qt::AlignHCenter);
    const auto &t = ui_.theme.theme();
    // The state view's scrolling column fills itself with the window
    // colour: the page's background, in either theme.
    QPalette page = palette();
    page.setColor(QPalette::Window, t.scaffoldBackground);
    setPalette(page);
    inputLabel_->setFont(t.font(t.text.labelLarge));
    share_link::setTextColor(inputLabel_, t.colors.onSurfaceVariant);
    share_link::alignToLeadingEdge(inputLabel_, layoutDirection());
    linkIcon_->setColor(t.hint);
}

void RelationshipInviteScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The setPalette() call in applyTexts() itself sends a change event here; it is of another
    // type, so it does not start this again.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        applyTexts();
        // The panel's title and the status texts are written anew.
        panelSignature_.clear();
        render();
    }
}

void RelationshipInviteScreen::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), ui_.theme.theme().scaffoldBackground);
}

// Brings the view in line with state_ and can be called at any time after setupView(). The input
// is hidden, not removed, once the invitation is accepted, so a later load can show it again with
// its text.
void RelationshipInviteScreen::render() {
    renderPanel();
    inputSection_->setVisible(!state_.accepted);
    const bool canCheck = calls_.has_value() && !state_.loading && !state_.accepting;
    // An empty handler disables the button: without a backend, and while a preview or an
    // acceptance is running.
    check_->setHandler(canCheck ? std::function<void()>([this] { previewInput(); })
                                : std::function<void()>());
    renderStatus();
}

// Makes a new panel only when its title, message or glyph differs from what is shown. A family
// preview, for instance, changes just the glyph from mail to family, and that is enough; a load
// that leaves all three alone keeps the panel.
void RelationshipInviteScreen::renderPanel() {
    const InvitePanelLook look = invitePanelLook(state_.accepted, state_.preview, russian());
    const QString signature = look.title + QLatin1Char('\n') + look.message + QLatin1Char('\n') +
                              components::glyphName(look.glyph);
    if (signature == panelSignature_ && panel_ != nullptr) {
        return;
    }
    panelSignature_ = signature;
    // The field and what is under it move into the new panel: its text,
    // focus and cursor stay.
    extra_->setParent(host_);
    // Must follow the move above: a widget deletes its children, so the input and status area
    // would go with the old panel.
    delete panel_;
    panel_ = new components::ModernStatePanel(ui_, look.glyph, look.title, look.message, extra_, {},
                                              false, host_);
    panel_->setObjectName(QStringLiteral("relationship_invite_panel"));
    hostGrid_->addWidget(panel_, 0, 0);
    // setParent() hides the widget it moves, so it has to be shown again.
    extra_->show();
    // The new panel was made after the button and would lie over it in their shared cell, keeping
    // clicks from it.
    closeButton_->raise();
}

// Emptied and filled again at each render. Loading is shown before acceptance, and acceptance
// before the preview; an error comes below whichever of these is there, so a failed acceptance
// leaves the invitation in view with the error under it.
void RelationshipInviteScreen::renderStatus() {
    // The cast holds because setupView() gave status_ a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(status_->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deleted later because a button in here may have started this render: accept and
            // retry both come back to this method while their click is still being handled. Until
            // then the widget is hidden, so old and new are not seen together.
            widget->hide();
            widget->deleteLater();
        }
        // An item taken out belongs to the caller. Deleting it does not delete its widget, and
        // spacings have no widget at all.
        delete item;
    }
    if (state_.loading) {
        column->addSpacing(kRelationshipInvite.statusGap);
        auto *busy = new components::onboarding::BusyIndicator(ui_, status_);
        busy->setObjectName(QStringLiteral("relationship_invite_loading"));
        busy->setAccessibleName(text("Checking the invitation", "Проверяем приглашение"));
        column->addWidget(busy, 0, Qt::AlignHCenter);
    } else if (state_.accepted) {
        // The preview is kept after acceptance because its kind decides which notice is right.
        const bool family = inviteIsFamily(state_.preview);
        auto *notice = new components::ModernInlineNotice(
            ui_,
            family ? text("You are now family and can see and control each other’s devices.",
                          "Теперь вы в семье и можете видеть и управлять устройствами друг "
                          "друга.")
                   : text("You are now friends and can view each other’s likes and playlists.",
                          "Теперь вы друзья и можете смотреть лайки и плейлисты друг друга."),
            Glyph::checkCircle, false, status_);
        notice->setObjectName(QStringLiteral("relationship_invite_accepted"));
        column->addWidget(notice);
    } else if (state_.preview) {
        addPreview(column);
    }
    if (state_.error) {
        addError(column);
    }
}

// Needs a preview in state_, which renderStatus() checks before calling. The accepting flag goes
// with it, so the render at the start of accept() already shows a busy button.
void RelationshipInviteScreen::addPreview(QVBoxLayout *column) {
    column->addSpacing(kRelationshipInvite.statusGap);
    InvitePreviewActions actions;
    actions.accepting = state_.accepting;
    actions.accept = [this] { accept(); };
    auto *box = new InvitePreviewBox(ui_, *state_.preview, russian(), std::move(actions), status_);
    column->addWidget(box);
}

void RelationshipInviteScreen::addError(QVBoxLayout *column) {
    column->addSpacing(kRelationshipInvite.errorGap);
    auto *notice =
        new components::ModernInlineNotice(ui_, *state_.error, Glyph::error, true, status_);
    notice->setObjectName(QStringLiteral("relationship_invite_error"));
    notice->setAccessibleName(*state_.error);
    column->addWidget(notice);
    // Without a token there is nothing to load again. That is so after input in which no token was
    // found, where the error asks for a new one.
    if (state_.token.isEmpty()) {
        return;
    }
    column->addSpacing(kRelationshipInvite.retryGap);
    auto *retry = new ShareActionButton(ui_, Glyph::refresh, text("Try again", "Повторить"),
                                        ShareActionButton::Kind::outlined,
                                        kRelationshipInvite.buttonHeight, status_);
    retry->setObjectName(QStringLiteral("relationship_invite_retry"));
    retry->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Retry fetches the preview again, even when it was the acceptance that failed; the person
    // then accepts anew. The token is read at the click.
    retry->setAction([this] { load(state_.token); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
}

void RelationshipInviteScreen::previewInput() {
    const std::optional<QString> token =
        app::share_link::relationships::relationshipInviteTokenFromInput(input_->field()->text());
    input_->field()->clearFocus();
    if (!token) {
        // A preview still on its way is of no use now.
        ++state_.loadGeneration;
        // Everything from the last invitation is dropped, so the error stands alone, and the empty
        // token keeps the retry button away.
        state_.token.clear();
        state_.preview.reset();
        state_.accepted = false;
        state_.loading = false;
        state_.error = text("Enter an invitation link or its code.",
                            "Введите ссылку-приглашение или код из неё.");
        render();
        return;
    }
    load(*token);
}

// Starts a new attempt and overtakes a running one. If load 1 is still waiting when load 2 starts,
// loadGeneration is 2, and the answer to 1 is dropped when it comes. The token is taken by value
// because the retry button passes state_.token, which is written here.
void RelationshipInviteScreen::load(QString token) {
    const int generation = ++state_.loadGeneration;
    state_.token = token;
    state_.preview.reset();
    state_.accepted = false;
    state_.loading = true;
    state_.error.reset();
    // Rendered before the call starts, so the busy mark is there first; a call that finishes at
    // once then renders over it and not the other way round.
    render();
    utils::spawn(loadAsync(std::move(token), generation));
}

QCoro::Task<void> RelationshipInviteScreen::loadAsync(QString token, int generation) {
    // The screen may be destroyed while the call is awaited. After the await, members are reached
    // through this pointer, which is null by then, and not through this.
    QPointer<RelationshipInviteScreen> self(this);
    Preview preview;
    std::exception_ptr failure;
    try {
        if (!calls_ || !calls_->preview) {
            inviteNoGateway();
        }
        auto task = calls_->preview(std::move(token));
        preview = co_await std::move(task);
    } catch (...) {
        // Kept and not handled here, so that success and failure both pass the check below; a late
        // failure must not show its error over a newer preview.
        failure = std::current_exception();
    }
    // A newer preview, or an input without a token, owns the screen now.
    if (!self || self->state_.loadGeneration != generation) {
        co_return;
    }
    self->state_.loading = false;
    // The token stays in state_ after a failure, so addError() offers the retry.
    if (failure) {
        self->state_.error =
            app::share_link::relationships::relationshipErrorMessage(failure, self->languageCode());
    } else {
        self->state_.preview = std::move(preview);
    }
    self->render();
}

// Accepts the token that was previewed, not what the field says now. The preview stays in state_
// meanwhile, so the box remains on screen with its button busy.
void RelationshipInviteScreen::accept() {
    if (state_.accepting) {
        return;
    }
    state_.accepting = true;
    state_.error.reset();
    render();
    utils::spawn(acceptAsync(state_.token));
}

// After a failure the preview is still there, so the accept button comes back with the error below
// it. Success leaves the preview too, for the notice in renderStatus(), and hides the input.
QCoro::Task<void> RelationshipInviteScreen::acceptAsync(QString token) {
    QPointer<RelationshipInviteScreen> self(this);
    std::exception_ptr failure;
    try {
        if (!calls_ || !calls_->accept) {
            inviteNoGateway();
        }
        auto task = calls_->accept(std::move(token));
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // As in loadAsync(), nothing of the screen is touched before this check.
    if (!self) {
        co_return;
    }
    self->state_.accepting = false;
    if (failure) {
        self->state_.error =
            app::share_link::relationships::relationshipErrorMessage(failure, self->languageCode());
    } else {
        self->state_.accepted = true;
    }
    self->render();
}

void RelationshipInviteScreen::close() {
    // The screen does not close itself; it asks its owner through the callback, and without one
    // the button does nothing.
    if (close_) {
        close_();
    }
}

} // namespace lirva::app::screens::relationship_invite
