/*
 * Shows the user's invitations as a list of cards and turns presses on them into callbacks given
 * by the screen. The free function at the end reduces the bloc's state to one comparable inputs
 * value; rendering hands that value to the load slot, which calls back for a placeholder, a note
 * or the list of cards. Deleting and renaming first go through a dialog or a sheet. Either may
 * outlast the section, so their callbacks hold a guarded pointer to it and do nothing once it is
 * gone.
 */
#include "app/screens/share_link/my_links_tab.h"

#include "app/components/kit_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/link_card.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_link_style.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_tabs_style.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkView;
using components::Glyph;
using components::KitButton;

// ---------- delete confirmation ----------

DeleteShareLinkDialog::DeleteShareLinkDialog(ui::UiContext ui,
                                             const std::optional<QString> &linkName,
                                             std::function<void()> onDelete, QWidget *parent)
    : QDialog(parent), ui_(ui) {
    setObjectName(QStringLiteral("share_delete_link_dialog"));
    const l10n::CustomLocalization texts;
    QVBoxLayout *column = shareDialogColumn(*this, kShareLink.dialogWidth);
    title_ = new QLabel(texts.shareDeleteLinkTitle(), this);
    title_->setObjectName(QStringLiteral("share_delete_link_title"));
    title_->setWordWrap(true);
    // The fallback covers a missing name; a name that is present but empty is inserted as it is.
    message_ =
        new QLabel(texts.shareDeleteLinkMessage(linkName.value_or(texts.shareUntitled())), this);
    message_->setObjectName(QStringLiteral("share_delete_link_message"));
    // A link name is free text. With the label's automatic format, a name such as "<b>x</b>" would
    // be shown as bold markup instead of as typed.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    const Qt::Alignment leading =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    title_->setAlignment(leading);
    message_->setAlignment(leading);
    setWindowTitle(title_->text());
    setAccessibleName(title_->text());
    setAccessibleDescription(message_->text());
    column->addWidget(title_);
    column->addWidget(message_);
    auto *row = new QHBoxLayout;
    row->setSpacing(kShareLink.buttonGap);
    row->addStretch(1);
    auto *cancel = new KitButton(
        ui_, texts.cancel(), KitButton::Kind::outlined, [this] { reject(); }, this);
    cancel->setObjectName(QStringLiteral("share_delete_link_cancel"));
    // Delete first, then close: the deletion must not depend on the dialog
    // surviving its own closing.
    auto *confirm = new KitButton(
        ui_, texts.shareDelete(), KitButton::Kind::filled,
        [this, onDelete = std::move(onDelete)] {
            // With an empty callback the button simply closes the dialog as accepted.
            if (onDelete) {
                onDelete();
            }
            accept();
        },
        this);
    confirm->setObjectName(QStringLiteral("share_delete_link_confirm"));
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    // The dialog is the connection's context, so the connection ends with it. The direct call
    // below is still needed, because the signal reports later changes, not the current theme.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

QString DeleteShareLinkDialog::message() const {
    return message_->text();
}

void DeleteShareLinkDialog::applyTheme() {
    paintShareDialog(ui_, *this, title_, message_);
}

// ---------- the section ----------

MyLinksTab::MyLinksTab(ui::UiContext ui, MyLinksTabActions actions, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , actions_(std::move(actions))
    , load_(ui, this,
            {.loadingKey = QStringLiteral("share_links_loading"),
             .errorKey = QStringLiteral("share_links_error"),
             .onRetry = actions_.onRetry}) {
    // The slot has copied the retry callback out of actions_. That works because actions_ is
    // declared before load_ and members are initialised in declaration order; swapping them would
    // read actions_ before it exists.
    setObjectName(QStringLiteral("share_my_links_tab"));
}

// Tells the slot whether a list has ever come and what load error there is, and passes makeContent
// as the builder for new content.
void MyLinksTab::render(const MyLinksTabInputs &inputs) {
    // The bloc emits for every playback change; a list that did not change
    // keeps its cards, so that keyboard focus stays where the user left it.
    load_.render(inputs, inputs.links.has_value(), inputs.loadError,
                 [this](const MyLinksTabInputs &next) { return makeContent(next); });
}

// The cards belong to the widget tree and are replaced when changed inputs are rendered, so don't
// keep these pointers across a render.
std::vector<LinkCard *> MyLinksTab::cards() const {
    return load_.shown<LinkCard>();
}

// Picks one widget; the first matching case wins, so the order matters. For example, an empty list
// with both isLoading and accountRequired set gives the placeholder, and the sign-in note follows
// once loading ends.
QWidget *MyLinksTab::makeContent(const MyLinksTabInputs &inputs) {
    const l10n::CustomLocalization texts;
    const QLocale here = locale();
    if (!inputs.links) {
        // Before the first list: its load is on the way, or it failed.
        return load_.placeholder(this);
    }
    // An empty list that is being reloaded is not an answer yet; going on would claim there are no
    // invitations. A filled list passes this check and keeps its cards during the reload.
    if (inputs.isLoading && inputs.links->empty()) {
        return load_.placeholder(this);
    }
    // Checked before emptiness, or a signed-out user with an empty list would read that there are
    // no invitations instead of being asked to sign in.
    if (inputs.accountRequired) {
        auto *note = new ShareTabEmptyState(
            ui_, Glyph::lockPerson,
            shareInlineText(here, QStringLiteral("Sign in to access invitations"),
                            QStringLiteral("Приглашения доступны после входа")),
            shareInlineText(here,
                            QStringLiteral("Sign in with Apple above to create and manage "
                                           "invitations."),
                            QStringLiteral("Войдите с Apple ID выше, чтобы создавать приглашения "
                                           "и управлять ими.")),
            this);
        note->setObjectName(QStringLiteral("share_links_account_required"));
        return note;
    }
    if (inputs.links->empty()) {
        auto *note = new ShareTabEmptyState(
            ui_, Glyph::linkOff, texts.shareNoInvites(),
            shareInlineText(here, QStringLiteral("Links you create will appear here."),
                            QStringLiteral("Созданные вами ссылки появятся здесь.")),
            this);
        note->setObjectName(QStringLiteral("share_links_empty"));
        return note;
    }
    return makeList(inputs);
}

// Builds one card per link in the given order and decides through the handlers it fills in what
// each card can do. The new widget owns the cards.
QWidget *MyLinksTab::makeList(const MyLinksTabInputs &inputs) {
    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("share_links_embedded_list"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kShareTabs.cardGap);
    const bool busy = inputs.isLoading;
    for (const ShareLinkView &link : *inputs.links) {
        const QString shortId = link.shortId.value_or(QString());
        // Two empty optionals compare equal, so the first test is needed: without it, a link
        // lacking a short id would count as active whenever there is no session.
        const bool active = inputs.activeShortId && link.shortId == inputs.activeShortId;
        LinkCardActions card;
        // While busy nothing may change; reading (copy, share, history)
        // stays possible.
        if (!busy) {
            if (actions_.onRevoke) {
                card.onRevoke = [this, shortId] { actions_.onRevoke(shortId); };
            }
            if (actions_.onRestore) {
                card.onRestore = [this, shortId] { actions_.onRestore(shortId); };
            }
            if (actions_.onDelete) {
                // Captures the whole link, not just its id, because the dialog also shows the
                // name.
                card.onDelete = [this, link] { confirmDelete(link); };
            }
            // Renaming takes both callbacks: one opens the sheet, the other receives the name it
            // returns.
            if (actions_.onRename && actions_.openRenameSheet) {
                card.onRename = [this, link] { showRenameSheet(link); };
            }
            // Joining and disconnecting exclude each other. With a session on link "a1", card "a1"
            // gets the disconnect handler and the other cards get neither; without a session, the
            // cards get the join handler.
            if (!active && inputs.canJoin && actions_.onJoin) {
                const ShareJoinMode mode = link.mode == ShareLinkMode::control
                                               ? ShareJoinMode::remoteControl
                                               : ShareJoinMode::listen;
                card.onMakeActive = [this, shortId, mode] { actions_.onJoin(shortId, mode); };
            }
            if (active && actions_.onDisconnect) {
                card.onDisconnect = [this] { actions_.onDisconnect(); };
            }
        }
        // Set even while busy, and the callback is looked up at the press, so this handler is
        // present on every card.
        card.onShowPlaybackHistory = [this, shortId] {
            if (actions_.onShowPlaybackHistory) {
                actions_.onShowPlaybackHistory(shortId);
            }
        };
        column->addWidget(new LinkCard(ui_, link, inputs.webHost, active, std::move(card), list));
    }
    return list;
}

// Returns as soon as the dialog is open; the deletion runs later from its confirm button. The id
// is copied because the link reference need not last that long.
void MyLinksTab::confirmDelete(const ShareLinkView &link) {
    const QString shortId = link.shortId.value_or(QString());
    // The dialog belongs to the window and may outlive this section.
    const QPointer<MyLinksTab> self(this);
    auto *dialog = new DeleteShareLinkDialog(
        ui_, link.name,
        [self, shortId] {
            if (self && self->actions_.onDelete) {
                self->actions_.onDelete(shortId);
            }
        },
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MyLinksTab::showRenameSheet(const ShareLinkView &link) {
    // Without a short id there is nothing to rename.
    if (!link.shortId || link.shortId->isEmpty()) {
        return;
    }
    const QString shortId = *link.shortId;
    const QPointer<MyLinksTab> self(this);
    // An unnamed link starts with an empty field here, whereas the delete dialog shows the
    // "untitled" text, which must not be saved as a name.
    actions_.openRenameSheet(this, link.name.value_or(QString()),
                             [self, shortId](const QString &name) {
                                 if (self && self->actions_.onRename) {
                                     self->actions_.onRename(shortId, name);
                                 }
                             });
}

MyLinksTabInputs myLinksTabInputs(const app::share_link::ShareLinkState &state,
                                  const app::share_link::ShareLinksState &links,
                                  const QString &linksLoadErrorPrefix, const QString &webHost) {
    MyLinksTabInputs inputs;
    // Left unset when no list has come, so that makeContent can tell "not loaded" from "loaded and
    // empty".
    if (links.myLinks) {
        inputs.links = *links.myLinks;
    }
    inputs.isLoading = state.isLoading;
    inputs.accountRequired = links.myLinksAccountRequired;
    // Every string starts with an empty prefix, so without the emptiness test an empty prefix
    // would turn each error of the bloc into a failed list load.
    if (state.error && !linksLoadErrorPrefix.isEmpty() &&
        state.error->startsWith(linksLoadErrorPrefix)) {
        inputs.loadError = state.error;
    }
    // An active public invitation takes precedence when both are set.
    const std::optional<app::share_link::ShareSessionLink> &sessionLink =
        state.activePublicInvitation ? state.activePublicInvitation : state.activeSession;
    if (sessionLink) {
        inputs.activeShortId = sessionLink->shortId;
    }
    // Depends on the session itself, not on its id: a session whose id matches none of the cards
    // still blocks joining.
    inputs.canJoin = !sessionLink.has_value();
    inputs.webHost = webHost;
    return inputs;
}

} // namespace lirva::app::screens::share_link
