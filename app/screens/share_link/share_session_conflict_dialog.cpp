/*
 * Asks whether to give up the running share session and keeps the answer in the dialog's result
 * code. The constructor sets up the column, then adds the texts and the buttons to it and colours
 * them last. Each button ends the dialog through done() with its own code, which answer()
 * translates back into yes, no or no answer. The texts come from static methods that need only a
 * locale and the conflict, so they can be produced without a dialog.
 */
#include "app/screens/share_link/share_session_conflict_dialog.h"

#include "app/components/kit_button.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_link_style.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/share_link/share_link_session.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareSessionConflict;
using components::KitButton;

// The conflict must not be null: setupText() dereferences it unchecked. Sharing ownership keeps it
// alive as long as the dialog.
ShareSessionConflictDialog::ShareSessionConflictDialog(
    ui::UiContext ui, std::shared_ptr<const ShareSessionConflict> conflict, QWidget *parent)
    : QDialog(parent), ui_(ui), conflict_(std::move(conflict)) {
    setObjectName(QStringLiteral("share_session_conflict_dialog"));
    (void)shareDialogColumn(*this, kShareLink.dialogWidth);
    // Text goes first, since both setup methods append to the same column and the buttons belong
    // below it.
    setupText();
    setupButtons();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// A QDialog's result starts at 0, and Escape also ends with 0 (Rejected), so both give no answer.
// Confirming calls done(3), which gives true; cancelling calls done(2), which gives false.
std::optional<bool> ShareSessionConflictDialog::answer() const {
    if (result() == kConfirmed) {
        return true;
    }
    if (result() == kCancelled) {
        return false;
    }
    return std::nullopt;
}

QString ShareSessionConflictDialog::titleText(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Switch sessions?"),
                           QStringLiteral("Переключить сессию?"));
}

// For the name "Team" and endsForEveryone false, the English text is: You are connected to “Team”.
// After a blank line follows: Your current connection will be closed. Then we’ll retry your
// selected action.
QString ShareSessionConflictDialog::bodyText(const QLocale &locale,
                                             const ShareSessionConflict &conflict) {
    // A missing name and a blank one are treated alike, so the text never shows empty quotation
    // marks.
    const QString name = conflict.sessionName.value_or(QString()).trimmed();
    const QString first =
        name.isEmpty()
            ? shareInlineText(locale, QStringLiteral("A session is already active."),
                              QStringLiteral("Уже есть активная сессия."))
            : shareInlineText(
                  locale, QStringLiteral("You are connected to “") + name + QStringLiteral("”."),
                  QStringLiteral("Сейчас вы подключены к «") + name + QStringLiteral("»."));
    const QString second =
        conflict.endsForEveryone
            ? shareInlineText(locale, QStringLiteral("The current session will end for everyone."),
                              QStringLiteral("Текущая сессия завершится для всех участников."))
            : shareInlineText(locale, QStringLiteral("Your current connection will be closed."),
                              QStringLiteral("Текущее подключение будет закрыто."));
    const QString closing =
        shareInlineText(locale, QStringLiteral("Then we’ll retry your selected action."),
                        QStringLiteral("Затем повторим выбранное действие."));
    return first + QStringLiteral("\n\n") + second + QLatin1Char(' ') + closing;
}

// The locale is read once, so the texts stay in the language the dialog was built with.
void ShareSessionConflictDialog::setupText() {
    const QLocale here = locale();
    title_ = new QLabel(titleText(here), this);
    title_->setObjectName(QStringLiteral("share_session_conflict_title"));
    title_->setWordWrap(true);
    title_->setAccessibleName(title_->text());
    body_ = new QLabel(bodyText(here, *conflict_), this);
    body_->setObjectName(QStringLiteral("share_session_conflict_body"));
    body_->setWordWrap(true);
    body_->setAccessibleName(body_->text());
    setWindowTitle(title_->text());
    setAccessibleName(title_->text());
    setAccessibleDescription(body_->text());
    // A Russian or English text is left to right itself: in a right-to-left
    // window it still starts at the leading (right) edge.
    const Qt::Alignment leading =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    title_->setAlignment(leading);
    body_->setAlignment(leading);
    layout()->addWidget(title_);
    layout()->addWidget(body_);
}

void ShareSessionConflictDialog::setupButtons() {
    const QLocale here = locale();
    auto *row = new QHBoxLayout;
    row->setSpacing(kShareLink.buttonGap);
    // The stretch comes first and pushes both buttons to the trailing end of the row.
    row->addStretch(1);
    auto *cancel = new KitButton(
        ui_, shareInlineText(here, QStringLiteral("Cancel"), QStringLiteral("Отмена")),
        KitButton::Kind::outlined, [this] { done(kCancelled); }, this);
    cancel->setObjectName(QStringLiteral("share_session_conflict_cancel"));
    auto *confirm = new KitButton(
        ui_,
        shareInlineText(here, QStringLiteral("Disconnect and retry"),
                        QStringLiteral("Отключиться и повторить")),
        KitButton::Kind::filled, [this] { done(kConfirmed); }, this);
    confirm->setObjectName(QStringLiteral("share_session_conflict_confirm"));
    row->addWidget(cancel);
    row->addWidget(confirm);
    // addLayout() belongs to the box layouts, not to QLayout, hence the cast. It relies on the
    // dialog's column being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

// Needs both labels, so it must not run before setupText().
void ShareSessionConflictDialog::applyTheme() {
    paintShareDialog(ui_, *this, title_, body_);
}

} // namespace lirva::app::screens::share_link
