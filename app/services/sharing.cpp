/*
 * Hands text to the clipboard or to a share sheet, with a mail draft as one such sheet. The
 * coroutines work through references given to the constructors, so the referenced objects must
 * outlive a running call.
 */
#include "app/services/sharing.h"

#include "app/services/translate_service.h"
#include "app/services/url_opener.h"
#include "app/services/vibration_service.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace lirva::app::services {

QCoro::Task<void> MailShareSheet::shareAsync(QString subject, QString text, QRect origin) {
    Q_UNUSED(origin);
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    // QUrlQuery encodes the delimiters inside the values.
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), text);
    url.setQuery(query);
    opener_.open(url);
    co_return;
}

QCoro::Task<void> Sharing::copyToClipboard(QString text) {
    // Looked up first because it throws before the catalogue is loaded: the call then fails with
    // no vibration and the clipboard untouched.
    const QString copied = translate_.requireLocalization().buffer_copy();
    vibration_.lightImpact();
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard != nullptr) {
        clipboard->setText(text);
    }
    snackBar_.showMessage(copied, kCopiedMessageSeconds);
    co_return;
}

QCoro::Task<bool> Sharing::share(QString subject, std::optional<QRect> origin, QString text,
                                 int width) {
    const QRect anchor = anchorFor(origin, width);
    co_await shareSheet_.shareAsync(std::move(subject), std::move(text), anchor);
    // No path yields false: a sheet that fails throws out of the await instead.
    co_return true;
}

QRect Sharing::anchorFor(const std::optional<QRect> &origin, int width) {
    if (origin) {
        return *origin;
    }
    return QRect(QPoint(0, 0), QPoint(width, 1));
}

} // namespace lirva::app::services
