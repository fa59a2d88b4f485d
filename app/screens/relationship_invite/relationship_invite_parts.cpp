/*
 * Supplies the parts the invitation screen is put together from: its wording in Russian or
 * English, a button sized to its label, the column the screen lies in and the box for a previewed
 * invitation. The texts and the box depend on nothing but their arguments and keep no language of
 * their own, so the screen asks for them again when its state or language changes. The column
 * works differently: it stays, and follows its content by asking its parent for a new height
 * whenever the height it needs changes.
 */
#include "app/screens/relationship_invite/relationship_invite_parts.h"

#include "app/components/link_action_field.h"
#include "app/screens/relationship_invite/relationship_invite_style.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::relationship_invite {

namespace {

namespace views = app::share_link;
using components::Glyph;

// Both literals are read as UTF-8, so the source must be kept in that encoding or the Russian
// texts break.
QString inviteText(bool russian, const char *english, const char *russianText) {
    return russian ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
}

// Used when the preview cannot be accepted. An empty optional equals none of the statuses, so a
// missing status, like one not named here, ends at the last text, that the invitation has expired.
QString inviteReason(const views::RelationshipInvitePreviewView &preview, bool russian) {
    const std::optional<views::RelationshipInviteStatus> status = preview.status;
    if (status == views::RelationshipInviteStatus::Accepted ||
        status == views::RelationshipInviteStatus::Redeeming) {
        return inviteText(russian, "This invitation has already been used.",
                          "Это приглашение уже использовано.");
    }
    if (status == views::RelationshipInviteStatus::Revoked) {
        return inviteText(russian, "The sender revoked this invitation.",
                          "Автор отозвал это приглашение.");
    }
    return inviteText(russian, "This invitation has expired.",
                      "Срок действия этого приглашения истёк.");
}

QLabel *inviteCentredLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // The headline holds a name taken from the preview; as plain text, a name with angle brackets
    // is shown as written and not read as markup.
    label->setTextFormat(Qt::PlainText);
    // Wrapping makes the label's height depend on its width, which is what InviteColumnHost has to
    // measure.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The width is worked out once, from this label, and then fixed. A button whose text changes has
// to be made again, as the screen does for its check button.
components::LinkActionButton *inviteActionButton(ui::UiContext ui, const QString &label,
                                                 components::Glyph glyph, QWidget *parent) {
    auto *button = new components::LinkActionButton(ui, label, glyph, parent);
    // The kit's button is as wide as a short label; these labels are longer.
    const auto &t = ui.theme.theme();
    ui::theme::TextStyle style = t.text.labelLarge;
    style.weight = QFont::Bold;
    // Measured in the bold style set just above, as a lighter weight would usually come out
    // narrower.
    const int labelWidth = QFontMetrics(t.font(style)).horizontalAdvance(label);
    const int room = 2 * ui::theme::kit::linkField.buttonPadding + ui::theme::kit::linkField.glyph +
                     kRelationshipInvite.buttonGlyphGap + kRelationshipInvite.buttonSpare;
    // The kit's own width is the least. If it were 160, a label of 90 with a room of 60 would stay
    // at 160, and a label of 150 would get 210.
    button->setFixedWidth(std::max(button->width(), labelWidth + room));
    return button;
}

// The height the content takes at the present width, layout margins included. Content that does
// not wrap has one minimum height whatever the width; without a layout the answer is 0.
int InviteColumnHost::neededHeight() const {
    const QLayout *column = layout();
    if (column == nullptr || !column->hasHeightForWidth()) {
        return column != nullptr ? column->minimumSize().height() : 0;
    }
    return column->totalHeightForWidth(width());
}

QSize InviteColumnHost::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    // Just the height is raised: a natural height of 300 with 420 needed gives 420, and the width
    // stays as Qt worked it out.
    return {natural.width(), std::max(natural.height(), neededHeight())};
}

// Raised like the size hint, or a parent layout short of room could press the column below the
// height of its wrapped lines.
QSize InviteColumnHost::minimumSizeHint() const {
    const QSize least = QWidget::minimumSizeHint();
    return {least.width(), std::max(least.height(), neededHeight())};
}

void InviteColumnHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int needed = neededHeight();
    // The parent is asked again only when the need has changed. If a narrower width raises the
    // need from 300 to 380, it is asked once; the resize to 380 that follows finds the same need
    // and the exchange ends there.
    if (needed != lastNeeded_) {
        lastNeeded_ = needed;
        updateGeometry();
    }
}

bool InviteColumnHost::event(QEvent *event) {
    // Content that changed (a preview came, an error went) asks again.
    if (event->type() == QEvent::LayoutRequest) {
        // No height is -1, so the next resize counts as a change even if the new content needs as
        // much as the old.
        lastNeeded_ = -1;
        updateGeometry();
    }
    return QWidget::event(event);
}

// Acceptance comes before the preview, which the screen still holds then. Before that, title and
// message are the same with or without a preview, and only the glyph tells them apart.
InvitePanelLook invitePanelLook(bool accepted,
                                const std::optional<views::RelationshipInvitePreviewView> &preview,
                                bool russian) {
    if (accepted) {
        return {
            Glyph::check, inviteText(russian, "Invitation accepted", "Приглашение принято"), {}};
    }
    const QString title = inviteText(russian, "Lirva invitation", "Приглашение в Lirva");
    const QString message = inviteText(
        russian, "Paste a one-time link or short code. You’ll see who sent it before joining.",
        "Вставьте одноразовую ссылку или короткий код — сначала покажем, кто и куда "
        "вас приглашает.");
    // Mail stands until a preview is there, then family or group by its kind.
    const Glyph glyph = !preview                  ? Glyph::mail
                        : inviteIsFamily(preview) ? Glyph::family
                                                  : Glyph::group;
    return {glyph, title, message};
}

bool inviteIsFamily(const std::optional<views::RelationshipInvitePreviewView> &preview) {
    return preview && preview->kind == views::RelationshipKind::Family;
}

QString inviteHeadline(const views::RelationshipInvitePreviewView &preview, bool russian) {
    const QString name = preview.inviterDisplayName.value_or(QString()).trimmed();
    // A missing name and one of nothing but spaces are treated alike and get the sentence without
    // a name.
    if (name.isEmpty()) {
        return inviteText(russian, "You were invited on Lirva.", "Вас пригласили в Lirva.");
    }
    if (preview.kind == views::RelationshipKind::Family) {
        // The English and Russian endings begin with a space because they are joined straight to
        // the trimmed name.
        return name +
               inviteText(russian, " invited you to their family.", " приглашает вас в семью.");
    }
    return name + inviteText(russian, " invited you to be friends.", " приглашает вас в друзья.");
}

// Reads the preview while building and does not keep it, so the box never changes afterwards: the
// screen makes a new one for a new state. Only ui_ is kept, for painting.
InvitePreviewBox::InvitePreviewBox(ui::UiContext ui,
                                   const views::RelationshipInvitePreviewView &preview,
                                   bool russian, InvitePreviewActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("relationship_invite_preview_box"));
    const auto &t = ui_.theme.theme();
    auto *column = new QVBoxLayout(this);
    const int pad = kRelationshipInvite.previewPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kRelationshipInvite.previewGap);
    const bool family = preview.kind == views::RelationshipKind::Family;
    QLabel *headline = inviteCentredLabel(inviteHeadline(preview, russian), this);
    headline->setObjectName(QStringLiteral("relationship_invite_headline"));
    ui::theme::TextStyle headlineStyle = t.text.titleMedium;
    headlineStyle.weight = QFont::Bold;
    headline->setFont(t.font(headlineStyle));
    share_link::setTextColor(headline, t.colors.onSurface);
    column->addWidget(headline);
    QLabel *explanation = inviteCentredLabel(
        family ? inviteText(russian,
                            "After confirmation, both of you can see device activity, control "
                            "playback, and view likes and playlists.",
                            "После подтверждения вы оба увидите активность устройств, сможете "
                            "управлять воспроизведением и смотреть лайки и плейлисты.")
               : inviteText(russian,
                            "After confirmation, both of you can view likes and playlists. Device "
                            "access is not granted.",
                            "После подтверждения вы оба сможете смотреть лайки и плейлисты. "
                            "Доступ к устройствам не выдаётся."),
        this);
    explanation->setFont(t.font(t.text.bodyMedium));
    share_link::setTextColor(explanation, t.colors.onSurfaceVariant);
    column->addWidget(explanation);
    // The layout already leaves previewGap between two items, so only the difference is added
    // here. With gaps of 8 and 20, say, 12 more make 20 in all.
    column->addSpacing(kRelationshipInvite.previewActionGap - kRelationshipInvite.previewGap);
    // A preview that does not say whether it can be accepted counts as one that cannot, and shows
    // the reason instead of the button.
    if (preview.canAccept.value_or(false)) {
        components::LinkActionButton *accept = inviteActionButton(
            ui_, inviteText(russian, "Accept invitation", "Подтвердить"), Glyph::check, this);
        accept->setObjectName(QStringLiteral("relationship_invite_accept"));
        accept->setBusy(actions.accepting);
        // While an acceptance runs the button gets no handler, which disables it, so a second
        // press cannot start another.
        if (!actions.accepting && actions.accept) {
            accept->setHandler(std::move(actions.accept));
        }
        column->addWidget(accept, 0, Qt::AlignHCenter);
    } else {
        QLabel *reason = inviteCentredLabel(inviteReason(preview, russian), this);
        reason->setObjectName(QStringLiteral("relationship_invite_reason"));
        reason->setFont(t.font(t.text.bodyMedium));
        share_link::setTextColor(reason, t.colors.onSurfaceVariant);
        column->addWidget(reason);
    }
}

void InvitePreviewBox::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    const double radius = kRelationshipInvite.previewRadius;
    // A pen 1 wide is drawn half to each side of its path. Moved in by 0.5, the line of a box 100
    // wide covers 0 to 1 and 99 to 100 instead of being cut at the edge. No brush is set, so the
    // page shows through.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(QPen(t.colors.outlineVariant, 1));
    painter.drawPath(outline);
}

} // namespace lirva::app::screens::relationship_invite
