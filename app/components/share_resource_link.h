#pragma once

#include "utils/base_exception.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace lirva::app::components {

// Where the share id of the user's rated lists comes from (the backend's
// legacy share call): the id for the liked list (true) or the disliked one
// (false), none when the backend has none.
class ShareLinkSource {
public:
    virtual ~ShareLinkSource() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> getShareAsync(bool liked) = 0;
};

// A share could not produce a link to hand out.
class ShareLinkException final : public utils::BaseException {
public:
    static constexpr const char *kKey = "shareCreateFailed";
    explicit ShareLinkException(const QString &reason);
};

// What a share button shares.
struct ShareLinkRequest {
    QString text;
    std::optional<QString> url;
    // The width of the share anchor (the page's width scale); kept for a
    // platform with a share sheet.
    double width = 0;
    // Yields the URL when given; none falls back to `url`.
    std::function<QCoro::Task<std::optional<QString>>()> urlAsync;
};

// Shares a link. There is no system share sheet here: the link goes to the
// clipboard and a snack bar confirms "Copied to clipboard" for 11 seconds;
// that is the whole share. A link that is empty or not a web address is an
// error, and so is any failure on the way: the snack bar shows it while
// `button` is still on screen (else it is dropped); nothing is copied then.
[[nodiscard]] QCoro::Task<void> shareResourceLinkAsync(QPointer<QWidget> button,
                                                       ShareLinkRequest request);

// The link a share hands out, from the text a share yields (a backend's
// answer among it): a web address (http or https with a host), trimmed; none
// for anything else, so that no link that leads nowhere is copied.
[[nodiscard]] std::optional<QUrl> parseShareLink(const QString &text);

// The public link of a rated list: <origin>/playlist/<storefront>/<share id>.
// A list without a share id throws ShareLinkException instead of yielding a
// link that leads nowhere.
[[nodiscard]] QCoro::Task<std::optional<QString>>
ratedListShareUrlAsync(ShareLinkSource *source, QString origin, QString storefront, bool liked);

// "Listen my Love songs with <site>" / "Listen my Dislike songs with <site>".
[[nodiscard]] QString ratedListShareText(bool liked, const QString &siteName);

} // namespace lirva::app::components
