#pragma once

#include "utils/scheduler.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::services::reporting {
class AnalyticService;
}

namespace lirva::app::services {

enum class ReviewType {
    about,
    disLike,
    like,
    spotify,
    copy
};

// "like"; the text form is "ReviewType." followed by this.
[[nodiscard]] QString reviewTypeName(ReviewType type);

// How often each review type was asked for during this run, and the call
// count at which it prompts. One per process (the service is short-lived).
class ReviewCounters {
public:
    // None for `about`; disLike 3, like 2, spotify 2, copy 2.
    [[nodiscard]] static std::optional<int> threshold(ReviewType type);
    [[nodiscard]] int count(ReviewType type) const {
        return counts_.at(static_cast<std::size_t>(type));
    }
    void increment(ReviewType type) { ++counts_.at(static_cast<std::size_t>(type)); }

private:
    std::array<int, 5> counts_{};
};

// The platform's review prompt and the application's store listing.
class InAppReviewClient {
public:
    virtual ~InAppReviewClient() = default;
    virtual QCoro::Task<bool> isAvailableAsync() = 0;
    virtual QCoro::Task<void> requestReviewAsync() = 0;
    virtual QCoro::Task<void> openStoreListingAsync() = 0;
};

// The sheet shown when no prompt can be shown.
class ReviewFallbackPresenter {
public:
    virtual ~ReviewFallbackPresenter() = default;
    virtual void showFallback(const QString &text) = 0;
};

// Asks for a store review once per run and type, on the call that finds the
// type's count at its threshold (the third like, the fourth dislike), five
// seconds later. Never fails: errors end in the fallback sheet.
class ReviewService {
public:
    static constexpr qint64 kPromptDelayMs = 5000;

    // Throws utils::LocalizationNotInitialized when `texts` is null.
    ReviewService(InAppReviewClient &client, const l10n::CustomLocalization *texts,
                  reporting::AnalyticService &analytics, ReviewCounters &counters,
                  utils::Scheduler &scheduler, ReviewFallbackPresenter &fallback);

    // The flow does not need this object once started: a service made for
    // one call may go before the five seconds are over.
    QCoro::Task<void> review(ReviewType type);

private:
    struct Parts {
        InAppReviewClient *client;
        const l10n::CustomLocalization *texts;
        reporting::AnalyticService *analytics;
        ReviewCounters *counters;
        utils::Scheduler *scheduler;
        ReviewFallbackPresenter *fallback;
    };
    static QCoro::Task<void> run(Parts parts, ReviewType type);

    InAppReviewClient &client_;
    const l10n::CustomLocalization &texts_;
    reporting::AnalyticService &analytics_;
    ReviewCounters &counters_;
    utils::Scheduler &scheduler_;
    ReviewFallbackPresenter &fallback_;
};

} // namespace lirva::app::services
