/*
 * Writes text to the system clipboard: two of the functions follow the write with a snack bar
 * message, while the third stays silent and reports the outcome to its caller.
 */
#include "app/screens/share_link/share_link_clipboard.h"

#include "app/components/custom_snack_bar.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/navigation_styles.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace lirva::app::screens::share_link {

void copyShareAddress(const QString &address) {
    QGuiApplication::clipboard()->setText(address);
    components::CustomSnackBar::showMessage(l10n::CustomLocalization().shareCopied());
}

void shareAddress(const QString &address) {
    const l10n::CustomLocalization texts;
    QGuiApplication::clipboard()->setText(address);
    components::CustomSnackBar::showMessage(texts.buffer_copy(),
                                            ui::theme::kit::appBar.confirmationSeconds);
}

bool copyPlainText(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    // setText returns nothing, so reading the text back and comparing it is how a write that did
    // not take becomes false.
    clipboard->setText(text);
    return clipboard->text() == text;
}

} // namespace lirva::app::screens::share_link
