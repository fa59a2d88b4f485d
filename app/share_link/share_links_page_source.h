#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <vector>

namespace lirva::app::shared_playback {
struct PublicShareView;
}

namespace lirva::app::share_link {

// How an account sign-in ended: the account is signed in, the user gave up
// in the browser, or it failed (the cause is logged by whoever signed in).
enum class ShareSignInOutcome {
    signedIn,
    cancelled,
    failed
};

// What the "Listen together" page reaches past the share-link bloc: the
// account sign-in, the songs of an invitation's playback history in the
// user's storefront, and the public view of an invitation. The root
// implements it over the product backend and the catalogue.
class ShareLinksPageSource {
public:
    virtual ~ShareLinksPageSource() = default;

    // Whether this app can sign an account in at all.
    [[nodiscard]] virtual bool canSignIn() const = 0;
    // A new account token through the browser; the user closing or ignoring
    // the browser page is `cancelled`, not a failure.
    [[nodiscard]] virtual QCoro::Task<ShareSignInOutcome> signIn() = 0;
    // The songs of the user's storefront with these ISRCs; fails when the
    // catalogue is not there, so that the history says so instead of "not
    // in your region".
    [[nodiscard]] virtual QCoro::Task<std::vector<apple::SongPtr>>
    songsByIsrc(QStringList isrcs) = 0;
    // The public view of the invitation `shortId`; fails without the shared
    // playback REST client.
    [[nodiscard]] virtual QCoro::Task<shared_playback::PublicShareView>
    publicShare(QString shortId) = 0;
};

} // namespace lirva::app::share_link
