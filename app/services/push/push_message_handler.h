#pragma once

#include "app/services/push/push_message.h"
#include "utils/logger.h"

#include <qcoro/qcorotask.h>

namespace lirva::app::services {
class UrlOpener;
}

namespace lirva::app::services::reporting {
class AnalyticService;
}

namespace lirva::app::base::deep_link {
class DeepLinkOpener;
}

namespace lirva::app::services::push {

using base::deep_link::DeepLinkOpener;
class PushPresenter;
class SharedPlaybackWake;

// What happens to a message: one that arrives in front becomes a banner (or
// a shared-playback wake); a tap follows the message's link, inside the app
// through deep links, or outside for a "landing" web or mail link.
class PushMessageHandler {
public:
    static constexpr const char *kTag = "PushMessagingService";

    // `externalOpener` must already refuse links outside the allow-list
    // (SafeUrlOpener); the handler checks the scheme as well.
    PushMessageHandler(reporting::AnalyticService &analytics, PushPresenter &presenter,
                       DeepLinkOpener &deepLinks, UrlOpener &externalOpener,
                       SharedPlaybackWake &wake, utils::Logger &logger);

    // Never fail: errors are logged.
    QCoro::Task<void> onMessageAsync(PushMessage message);
    QCoro::Task<void> onTapAsync(PushMessage message);

private:
    reporting::AnalyticService &analytics_;
    PushPresenter &presenter_;
    DeepLinkOpener &deepLinks_;
    UrlOpener &externalOpener_;
    SharedPlaybackWake &wake_;
    utils::Logger &logger_;
};

} // namespace lirva::app::services::push
