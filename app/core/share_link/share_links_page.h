#pragma once

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::screens::share_link {
struct SharePlaybackHistoryDeps;
}

namespace lirva::app::core::share_link {

// The page of the route "shareLinks" ("Listen together"): the share-links
// overview on the signed-in user's share-link bloc, with the family's
// devices over the relationships endpoints, the account sign-in through the
// browser, the family and own-devices pages, and an invitation's playback
// history over the public share, the user's storefront and current play.
void registerShareLinksPage(base::di::ServiceContainer &container);

// What an invitation's playback history reads and plays through. A failed
// look-up of a track (the catalogue is not there or does not answer) reaches
// the sheet as an error, which the sheet logs and shows.
[[nodiscard]] screens::share_link::SharePlaybackHistoryDeps
sharePlaybackHistoryDeps(base::di::ServiceContainer &container);

} // namespace lirva::app::core::share_link
