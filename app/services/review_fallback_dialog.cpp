/*
 * Shows the review fallback as a message box, and answers review requests by opening the store
 * listing if isAllowedExternalUrl accepts its address.
 */
#include "app/services/review_fallback_dialog.h"

#include "app/services/url_opener.h"

#include <QtWidgets/QMessageBox>

namespace lirva::app::services {

void ReviewFallbackDialog::showFallback(const QString &text) {
    // The QPointer is null once the window has been destroyed.
    if (!window_) {
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Returns at once; the box deletes itself when closed.
    box->open();
}

QCoro::Task<bool> StoreListingReviewClient::isAvailableAsync() {
    co_return isAllowedExternalUrl(QUrl(storeListingUrl_));
}

QCoro::Task<void> StoreListingReviewClient::requestReviewAsync() {
    co_await openStoreListingAsync();
}

QCoro::Task<void> StoreListingReviewClient::openStoreListingAsync() {
    const QUrl url(storeListingUrl_);
    if (isAllowedExternalUrl(url)) {
        opener_.open(url);
    }
    co_return;
}

} // namespace lirva::app::services
