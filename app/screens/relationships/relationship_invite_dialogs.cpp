/*
 * Builds and shows the two dialogs of creating an invitation: one that picks its kind, and one
 * that shows the finished link. Both are plain widgets that know nothing of the modal around them
 * and report through callbacks; the coroutines at the end place them in an adaptive modal and turn
 * those callbacks into closing it. The chosen kind travels back as an integer in the modal's
 * QVariant result, with an invalid QVariant standing for no choice. The composer only returns a
 * kind, so making the invitation and then showing its link is up to the caller. Widgets and modals
 * are held through QPointer in callbacks that may run after they are gone.
 */
#include "app/screens/relationships/relationship_invite_dialogs.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/segmented_control.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/relationships/relationships_style.h"
#include "app/screens/relationships/relationships_texts.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_accents.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::relationships {

namespace {

using app::share_link::RelationshipKind;
using components::Glyph;
using share_link::ShareSoftButton;

// The dialog's panel in its outer margin, no wider than `maxWidth`.
QWidget *dialogFrame(QWidget *owner, int maxWidth) {
    // Becomes the owner's layout, which both dialogs reach later through layout() to add their
    // panel, so this function has to run before any panel is built.
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(kRelationships.dialogMargin, kRelationships.dialogMargin,
                              kRelationships.dialogMargin, kRelationships.dialogMargin);
    // The limit applies to the whole widget, margins included, so both side margins are added to
    // leave the panel the full `maxWidth`.
    owner->setMaximumWidth(maxWidth + 2 * kRelationships.dialogMargin);
    return owner;
}

// Callers here pass a null parent and hand the button on to a ModernStatePanel as one of its
// actions. The key becomes the object name by which the button can be found.
ShareSoftButton *dialogButton(const ui::UiContext &ui, Glyph glyph, const QString &label,
                              bool filled, std::function<void()> action, const QString &key,
                              QWidget *parent) {
    auto *button =
        new ShareSoftButton(ui, glyph, label, ShareSoftButton::Look{.filled = filled}, parent);
    button->setObjectName(key);
    button->setAction(std::move(action));
    return button;
}

} // namespace

// ---------- composer ----------

InviteComposer::InviteComposer(ui::UiContext ui, RelationshipKind preselected, Done done,
                               QWidget *parent)
    : QWidget(parent), ui_(ui), selected_(preselected), done_(std::move(done)) {
    dialogFrame(this, kRelationships.composerMaxWidth);
    rebuild();
}

// Choosing the current kind again does nothing, so the panel and its controls stay. Otherwise the
// whole panel is rebuilt: with Friend selected, a tap on Family stores Family, and the new panel
// has the family icon and the notice about devices.
void InviteComposer::select(RelationshipKind kind) {
    if (kind == selected_) {
        return;
    }
    selected_ = kind;
    rebuild();
}

// Replaces the panel instead of updating it, since its icon, its notice and the selected segment
// all depend on `selected_`. The constructor calls it for the first panel and select() for each
// later one.
void InviteComposer::rebuild() {
    // There is no panel yet on the first call. Later, deleteLater() destroys the old one only once
    // control is back in the event loop, so it is taken out of the layout and hidden now;
    // otherwise it would share the dialog with its successor for a while.
    if (panel_ != nullptr) {
        layout()->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    const QLocale locale = this->locale();
    const bool family = selected_ == RelationshipKind::Family;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRelationships.noticeGap);
    QPointer<InviteComposer> self(this);
    // Each segment carries the enum value as an integer, which the selection callback casts back.
    // A new kind needs its segment here as well as its own notice and icon below.
    std::vector<components::LirvaSegment> segments{
        {.value = static_cast<int>(RelationshipKind::Friend),
         .label = relText(locale, QStringLiteral("Friend"), QStringLiteral("Друг")),
         .icon = Glyph::friends,
         .key = QStringLiteral("relationship_invite_kind_friend")},
        {.value = static_cast<int>(RelationshipKind::Family),
         .label = relText(locale, QStringLiteral("Family"), QStringLiteral("Семья")),
         .icon = Glyph::family,
         .key = QStringLiteral("relationship_invite_kind_family")}};
    auto *kinds = new components::LirvaSegmentedControl(
        ui_, std::move(segments), static_cast<int>(selected_),
        [self](const QVariant &value) {
            if (self) {
                // After the tap: the control goes with the panel it sits in.
                const auto kind = static_cast<RelationshipKind>(value.toInt());
                // The composer is the context object of the queued call, so Qt drops the call if
                // the composer is destroyed before it runs.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, kind]() {
                        if (self) {
                            self->select(kind);
                        }
                    },
                    Qt::QueuedConnection);
            }
        },
        QColor::fromRgba(ui::theme::kit::navigationAccents.shareLinks), true, body);
    kinds->setObjectName(QStringLiteral("relationship_invite_kind"));
    kinds->setFixedHeight(kRelationships.segmentHeight);
    column->addWidget(kinds);
    auto *notice = new components::ModernInlineNotice(
        ui_,
        family ? relText(locale,
                         QStringLiteral("Devices and playback control, plus likes and playlists."),
                         QStringLiteral("Устройства и управление воспроизведением, а также лайки "
                                        "и плейлисты."))
               : relText(locale, QStringLiteral("Likes and playlists only — no device access."),
                         QStringLiteral("Только лайки и плейлисты — без доступа к устройствам.")),
        family ? Glyph::devices : Glyph::libraryMusic, false, body);
    notice->setObjectName(QStringLiteral("relationship_invite_kind_notice"));
    column->addWidget(notice);
    // Reports the outcome at most once: a second click, or Cancel after Create, finds `done_`
    // empty. The callback is moved to a local first because it may close the modal and so destroy
    // the composer while it is still running. The explicit reset is needed because a moved-from
    // callable is not guaranteed to be empty.
    auto finish = [self](std::optional<RelationshipKind> kind) {
        if (self && self->done_) {
            Done done = std::move(self->done_);
            self->done_ = {};
            done(kind);
        }
    };
    auto *cancel = dialogButton(
        ui_, Glyph::clear, relText(locale, QStringLiteral("Cancel"), QStringLiteral("Отмена")),
        false, [finish]() { finish(std::nullopt); }, QStringLiteral("relationship_invite_cancel"),
        nullptr);
    // Reads `selected_` at the moment of the click, so the kind reported is the one the composer
    // holds then. The pointer is checked here too, as it is dereferenced before finish() makes its
    // own check.
    auto *create = dialogButton(
        ui_, Glyph::link,
        relText(locale, QStringLiteral("Create link"), QStringLiteral("Создать ссылку")), true,
        [self, finish]() {
            if (self) {
                finish(self->selected_);
            }
        },
        QStringLiteral("relationship_create_invite"), nullptr);
    auto *panel = new components::ModernStatePanel(
        ui_, family ? Glyph::family : Glyph::personAdd,
        relText(locale, QStringLiteral("Create invitation"), QStringLiteral("Создать приглашение")),
        relText(locale,
                QStringLiteral("The one-time link is valid for 7 days. The recipient sees the "
                               "access terms before joining."),
                QStringLiteral("Одноразовая ссылка будет действовать 7 дней. Получатель увидит "
                               "условия до подтверждения.")),
        body, {cancel, create}, false, this);
    panel->setObjectName(QStringLiteral("relationship_invite_composer"));
    layout()->addWidget(panel);
    // Kept so that the next rebuild can find and remove this panel.
    panel_ = panel;
}

// ---------- ready invitation ----------

InviteLinkView::InviteLinkView(ui::UiContext ui, const QString &url, RelationshipKind kind,
                               InviteLinkActions actions, QWidget *parent)
    : QWidget(parent) {
    // Must come first, as it installs the layout that receives the panel at the end. Unlike the
    // composer, this view is built once and never changes.
    dialogFrame(this, kRelationships.linkMaxWidth);
    const QLocale locale = this->locale();
    const auto &t = ui.theme.theme();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRelationships.linkNoteGap);
    auto *box = new components::AppleInteractiveSurface(ui, body);
    box->setIdleBorder(t.colors.outline);
    box->setCornerRadius(kRelationships.linkBoxRadius);
    box->setInset(QMargins(kRelationships.linkBoxPadding, kRelationships.linkBoxPadding,
                           kRelationships.linkBoxPadding, kRelationships.linkBoxPadding));
    auto *link = new QLabel(url, box);
    link->setObjectName(QStringLiteral("relationship_invite_url"));
    // Shows the URL literally; by default a QLabel guesses whether its text is rich text.
    link->setTextFormat(Qt::PlainText);
    // Lets the user select the link by hand, independently of the Copy button.
    link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    link->setWordWrap(true);
    link->setAlignment(Qt::AlignCenter);
    link->setFont(t.font(t.text.bodyMedium));
    share_link::setTextColor(link, t.colors.onSurface);
    box->setChild(link);
    // An empty alignment makes the label fill its layout cell, so a long URL wraps at the full
    // width of the box. With an alignment set, the layout would size the label by its hint
    // instead; the text is still centred by the label's own alignment.
    box->layout()->setAlignment(link, Qt::Alignment());
    column->addWidget(box);
    auto *note = new QLabel(
        relText(locale,
                QStringLiteral("Share the link now. It cannot be opened again after this dialog "
                               "is closed."),
                QStringLiteral("Поделитесь ссылкой сейчас: после закрытия её нельзя будет "
                               "открыть повторно.")),
        body);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setFont(t.font(t.text.bodySmall));
    share_link::setTextColor(note, t.colors.onSurfaceVariant);
    column->addWidget(note);
    // The button holds its own copies of the callback and the URL, so the click does not depend on
    // the view's constructor arguments. A callback left unset makes the click do nothing; Share
    // and Done follow the same rule.
    auto *copy = dialogButton(
        ui, Glyph::copy, relText(locale, QStringLiteral("Copy"), QStringLiteral("Копировать")),
        false,
        [onCopy = actions.onCopy, url]() {
            if (onCopy) {
                onCopy(url);
            }
        },
        QStringLiteral("relationship_invite_copy"), nullptr);
    auto *share = dialogButton(
        ui, Glyph::share, relText(locale, QStringLiteral("Share"), QStringLiteral("Поделиться")),
        false,
        [onShare = actions.onShare, url]() {
            if (onShare) {
                onShare(url);
            }
        },
        QStringLiteral("relationship_invite_share"), nullptr);
    auto *done = dialogButton(
        ui, Glyph::check, relText(locale, QStringLiteral("Done"), QStringLiteral("Готово")), true,
        [onDone = actions.onDone]() {
            if (onDone) {
                onDone();
            }
        },
        QStringLiteral("relationship_invite_done"), nullptr);
    auto *panel = new components::ModernStatePanel(
        ui, Glyph::mail,
        relText(locale, QStringLiteral("Invitation ready"), QStringLiteral("Приглашение готово")),
        inviteReadyMessage(locale, kind), body, {copy, share, done}, false, this);
    panel->setObjectName(QStringLiteral("relationship_invite_ready"));
    layout()->addWidget(panel);
}

// ---------- showing them ----------

QCoro::Task<std::optional<RelationshipKind>> showInviteComposer(QWidget *host, ui::UiContext ui,
                                                                RelationshipKind preselected) {
    ui::AdaptiveModalOptions options;
    options.background = Qt::transparent;
    options.expand = false;
    ui::AdaptiveModalBuilder builder = [ui, preselected](ui::AdaptiveModal &modal) -> QWidget * {
        QPointer<ui::AdaptiveModal> owner(&modal);
        return new InviteComposer(
            ui, preselected,
            [owner](std::optional<RelationshipKind> kind) {
                if (owner) {
                    // A kind is sent as an int and a cancel as an invalid QVariant. The two cannot
                    // be confused even for an enumerator equal to 0, because a QVariant holding 0
                    // is still valid.
                    owner->close(kind ? QVariant(static_cast<int>(*kind)) : QVariant());
                }
            },
            &modal);
    };
    QCoro::Task<QVariant> shown =
        ui::showAdaptiveModalPageAsync(host, ui, std::move(options), std::move(builder));
    const QVariant result = co_await std::move(shown);
    // Tests validity and not the number: toInt() on an invalid QVariant gives 0, which would pass
    // for a real kind.
    if (!result.isValid()) {
        co_return std::nullopt;
    }
    co_return static_cast<RelationshipKind>(result.toInt());
}

// The URL and the actions are taken by value because the coroutine stays suspended while the
// dialog is open, when references to the caller's temporaries could already dangle.
QCoro::Task<void> showInviteLink(QWidget *host, ui::UiContext ui, QString url,
                                 RelationshipKind kind, InviteLinkActions actions) {
    ui::AdaptiveModalOptions options;
    options.background = Qt::transparent;
    options.expand = false;
    ui::AdaptiveModalBuilder builder = [ui, url, kind,
                                        actions](ui::AdaptiveModal &modal) -> QWidget * {
        QPointer<ui::AdaptiveModal> owner(&modal);
        // The builder's captures are const, so a copy is made to change. Its `onDone` is replaced
        // by closing the modal, which means an `onDone` supplied by the caller is not called;
        // `onCopy` and `onShare` pass through unchanged.
        InviteLinkActions wired = actions;
        wired.onDone = [owner]() {
            if (owner) {
                // The value only ends the modal; the result is discarded below, and the task
                // simply finishes after that.
                owner->close(true);
            }
        };
        return new InviteLinkView(ui, url, kind, std::move(wired), &modal);
    };
    QCoro::Task<QVariant> shown =
        ui::showAdaptiveModalPageAsync(host, ui, std::move(options), std::move(builder));
    (void)co_await std::move(shown);
}

// Both actions put the URL on the system clipboard, and sharing also shows a snack bar message.
// `onDone` stays unset because showInviteLink() supplies it.
InviteLinkActions clipboardInviteLinkActions() {
    InviteLinkActions actions;
    actions.onCopy = [](const QString &url) { QGuiApplication::clipboard()->setText(url); };
    actions.onShare = [](const QString &url) {
        QGuiApplication::clipboard()->setText(url);
        components::CustomSnackBar::showMessage(l10n::CustomLocalization().buffer_copy());
    };
    return actions;
}

} // namespace lirva::app::screens::relationships
