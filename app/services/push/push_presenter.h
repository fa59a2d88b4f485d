#pragma once

#include "app/base/navigation/page_readiness.h"
#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::app::services::push {

// The content of an in-app banner.
struct PushModel {
    std::optional<QString> imageUrl;
    std::optional<QString> title;
    std::optional<QString> body;
    bool landing = false;
    std::function<void()> onTap;
};

// Where banners appear (the toast overlay of the main window).
class PushBannerHost {
public:
    virtual ~PushBannerHost() = default;
    // Shows the banner for `durationMs`; it also goes when the route changes.
    virtual void showBanner(const PushModel &model, qint64 durationMs) = 0;
};

// Shows a message that arrived in front as a banner, once the application
// page exists and, unless the message is a landing, the home page too.
class PushPresenter {
public:
    static constexpr qint64 kBannerDurationMs = 60'000;
    static constexpr const char *kTag = "PushPresenter";

    PushPresenter(const base::navigation::PageReadiness &readiness, PushBannerHost &host,
                  utils::Logger &logger)
        : readiness_(readiness), host_(host), logger_(logger) {}

    // Never fails: a banner that cannot be shown is logged.
    QCoro::Task<void> showPushAsync(PushModel model);

private:
    const base::navigation::PageReadiness &readiness_;
    PushBannerHost &host_;
    utils::Logger &logger_;
};

} // namespace lirva::app::services::push
