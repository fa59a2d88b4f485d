// Any bytes as an update feed. The parser either refuses the feed or gives
// items the updater can act on safely: a version it can order, a package
// address it may fetch, a positive size within the limit and a 64-byte
// signature; every item left out has its reason. The item offered does not
// depend on the order of the feed's items.
#include "host/update/appcast_feed.h"
#include "host/update/update_rules.h"

#include <algorithm>
#include <cstdlib>

namespace appcast_feed_fuzz {

using lirva::host::update::AppcastFeed;
using lirva::host::update::AppcastFeedError;
using lirva::host::update::AppcastItem;
using lirva::host::update::kMaxPackageBytes;

void run(const std::uint8_t *data, std::size_t size) {
    const QByteArrayView xml(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const AppcastFeed feed = lirva::host::update::parseAppcastFeed(xml);
        if (feed.skipReasons.size() != feed.skippedItems) {
            std::abort();
        }
        for (const AppcastItem &item : feed.items) {
            const QString scheme = item.packageUrl.scheme();
            if (!lirva::host::update::isReadableVersion(item.version) ||
                item.signature.size() != 64 || item.length <= 0 || item.length > kMaxPackageBytes ||
                item.packageUrl.host().isEmpty() ||
                (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
                std::abort();
            }
        }
        const auto offered = lirva::host::update::newestUpdate(feed, QStringLiteral("1.0"));
        if (offered && feed.items.empty()) {
            std::abort();
        }
        AppcastFeed reversed = feed;
        std::reverse(reversed.items.begin(), reversed.items.end());
        if (lirva::host::update::newestUpdate(reversed, QStringLiteral("1.0")) != offered) {
            std::abort();
        }
    } catch (const AppcastFeedError &) {
    }
}

} // namespace appcast_feed_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    appcast_feed_fuzz::run(data, size);
    return 0;
}
