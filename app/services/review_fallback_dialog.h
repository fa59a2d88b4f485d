#pragma once

#include "app/services/review_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QWidget;

namespace lirva::app::services {

class UrlOpener;

// The fallback as a small window-modal message over the main window.
class ReviewFallbackDialog final : public ReviewFallbackPresenter {
public:
    explicit ReviewFallbackDialog(QWidget *window) : window_(window) {}
    void showFallback(const QString &text) override;

private:
    QPointer<QWidget> window_;
};

// The desktop has no in-app review prompt: the store listing (a setting; no
// listing means no prompt) is opened in the browser instead.
class StoreListingReviewClient final : public InAppReviewClient {
public:
    // `opener` should be the allow-listed opener.
    StoreListingReviewClient(UrlOpener &opener, QString storeListingUrl)
        : opener_(opener), storeListingUrl_(std::move(storeListingUrl)) {}

    QCoro::Task<bool> isAvailableAsync() override;
    QCoro::Task<void> requestReviewAsync() override;
    QCoro::Task<void> openStoreListingAsync() override;

private:
    UrlOpener &opener_;
    QString storeListingUrl_;
};

} // namespace lirva::app::services
