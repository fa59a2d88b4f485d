/*
 * Turns a share request into a checked web link on the clipboard, and builds the link and text for
 * a rated list. A request's link comes from its asynchronous source or its fixed address, goes
 * through parseShareLink and is copied only if that accepts it. Failures travel as exceptions to
 * one handler, which shows them in a snack bar.
 */
#include "app/components/share_resource_link.h"

#include "app/components/custom_snack_bar.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/navigation_styles.h"

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

namespace lirva::app::components {

ShareLinkException::ShareLinkException(const QString &reason)
    : utils::BaseException(utils::L10NMessage(QStringLiteral("Failed to create share link"),
                                              QString::fromLatin1(kKey)),
                           reason) {}

// Both parameters are held by value, so they live through the wait; button turns null by itself if
// the widget is destroyed meanwhile.
QCoro::Task<void> shareResourceLinkAsync(QPointer<QWidget> button, ShareLinkRequest request) {
    try {
        std::optional<QString> fromFunction;
        if (request.urlAsync) {
            fromFunction = co_await request.urlAsync();
        }
        // Only a missing answer falls back to url. An empty string from urlAsync counts as an
        // answer and ends in the error below.
        const QString text = fromFunction.value_or(request.url.value_or(QString()));
        const std::optional<QUrl> link = parseShareLink(text);
        if (!link) {
            throw ShareLinkException(QStringLiteral("Not a web link"));
        }
        QGuiApplication::clipboard()->setText(link->toString(QUrl::FullyEncoded));
        CustomSnackBar::showMessage(l10n::CustomLocalization().buffer_copy(),
                                    ui::theme::kit::appBar.confirmationSeconds);
    } catch (...) {
        if (!button.isNull()) {
            CustomSnackBar::showError(std::current_exception());
        }
    }
}

std::optional<QUrl> parseShareLink(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Shared as given (parsed, not shortened); only a web address can be
    // opened by whoever receives it.
    const QUrl link(trimmed, QUrl::StrictMode);
    if (!link.isValid() || link.host().isEmpty() ||
        (link.scheme() != QStringLiteral("https") && link.scheme() != QStringLiteral("http"))) {
        return std::nullopt;
    }
    return link;
}

// source is not owned and must stay alive until the task is done.
QCoro::Task<std::optional<QString>> ratedListShareUrlAsync(ShareLinkSource *source, QString origin,
                                                           QString storefront, bool liked) {
    if (source == nullptr) {
        throw ShareLinkException(QStringLiteral("Sharing is not available"));
    }
    const std::optional<QString> id = co_await source->getShareAsync(liked);
    if (!id || id->trimmed().isEmpty()) {
        throw ShareLinkException(QStringLiteral("The list has no share id"));
    }
    // Encoded so that the id stays one path segment: "a/b c" becomes "a%2Fb%20c". origin and
    // storefront go in as given.
    co_return origin + QStringLiteral("/playlist/") + storefront + QStringLiteral("/") +
        QString::fromLatin1(QUrl::toPercentEncoding(id->trimmed()));
}

QString ratedListShareText(bool liked, const QString &siteName) {
    return QStringLiteral("Listen my ") +
           (liked ? QStringLiteral("Love") : QStringLiteral("Dislike")) +
           QStringLiteral(" songs with ") + siteName;
}

} // namespace lirva::app::components
