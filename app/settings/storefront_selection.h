#pragma once

#include "app/auth/sign_in/storefront_data.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::settings {

using auth::sign_in::StorefrontData;

// The flag of a storefront code: two regional indicator symbols for two
// letters A to Z (in any case), "🌐" for anything else.
[[nodiscard]] QString storefrontFlag(const QString &code);

// The storefronts whose id or name contains the query, ignoring case; all of
// them for an empty query. Order is kept.
[[nodiscard]] std::vector<StorefrontData> filterStorefronts(const std::vector<StorefrontData> &all,
                                                            const QString &query);

// What picking a storefront reaches, from the service container.
struct StorefrontSelectionDeps {
    utils::Scheduler *scheduler = nullptr;
    // The authorisation record's selected storefront id (lower case compared).
    std::function<QString()> selectedId;
    // Calls the function after every state of the authorisation bloc while
    // `context` lives.
    std::function<void(QObject *context, std::function<void()> onState)> onAuthState;
    // Adds the storefront change to the authorisation bloc.
    std::function<void(const StorefrontData &)> setStoreFront;
    // The top charts' first page of the new storefront; may be empty while
    // no top-charts bloc exists.
    std::function<void()> reloadTopPlaylists;
    // Every playlist list of the new storefront; may be empty.
    std::function<void()> reloadAllPlaylists;
    // The settings view model takes the new selection.
    std::function<void()> updateSettings;
    // Analytics "setting_store" {"store": id}.
    std::function<void(const QString &id)> logSelection;
};

// Picking storefront T: the change goes to the authorisation bloc, which
// saves it; when T is not already selected the pick waits up to 3 s for the
// bloc's state that shows T selected, and gives up (nothing reloaded) when
// none comes. Then the top charts reload after 300 ms and every playlist list
// after 700 ms, on the scheduler, also after the sheet has closed.
class StorefrontSelection {
public:
    static constexpr qint64 kConfirmTimeoutMs = 3000;
    static constexpr qint64 kTopPlaylistsDelayMs = 300;
    static constexpr qint64 kAllPlaylistsDelayMs = 700;

    // True when the pick went through (the sheet then closes), false when
    // the authorisation bloc did not confirm it in time.
    [[nodiscard]] static QCoro::Task<bool> select(StorefrontSelectionDeps deps,
                                                  StorefrontData storefront);
};

} // namespace lirva::app::settings
