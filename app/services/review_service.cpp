/*
 * Runs the review flow. review packs pointers to the collaborators into Parts, and the static
 * coroutine run works from those alone. The `about` type goes straight to the store listing; other
 * types are counted, and the call that finds the threshold waits, checks availability and then
 * prompts or shows the fallback.
 */
#include "app/services/review_service.h"

#include "app/l10n/custom_localization.h"
#include "app/services/reporting/analytic_service.h"
#include "utils/base_exception.h"

#include <QtCore/QDebug>

namespace lirva::app::services {

namespace {

// Called from the initialiser list, so a null pointer throws before texts_ is bound to it.
const l10n::CustomLocalization &requireTexts(const l10n::CustomLocalization *texts) {
    if (texts == nullptr) {
        throw utils::LocalizationNotInitialized();
    }
    return *texts;
}

} // namespace

QString reviewTypeName(ReviewType type) {
    switch (type) {
    case ReviewType::about:
        return QStringLiteral("about");
    case ReviewType::disLike:
        return QStringLiteral("disLike");
    case ReviewType::like:
        return QStringLiteral("like");
    case ReviewType::spotify:
        return QStringLiteral("spotify");
    case ReviewType::copy:
        return QStringLiteral("copy");
    }
    return {};
}

std::optional<int> ReviewCounters::threshold(ReviewType type) {
    switch (type) {
    case ReviewType::disLike:
        return 3;
    case ReviewType::like:
    case ReviewType::spotify:
    case ReviewType::copy:
        return 2;
    case ReviewType::about:
        break;
    }
    return std::nullopt;
}

ReviewService::ReviewService(InAppReviewClient &client, const l10n::CustomLocalization *texts,
                             reporting::AnalyticService &analytics, ReviewCounters &counters,
                             utils::Scheduler &scheduler, ReviewFallbackPresenter &fallback)
    : client_(client)
    , texts_(requireTexts(texts))
    , analytics_(analytics)
    , counters_(counters)
    , scheduler_(scheduler)
    , fallback_(fallback) {}

QCoro::Task<void> ReviewService::review(ReviewType type) {
    // Parts is copied into the coroutine, so the service may go, but the six collaborators must
    // outlive the flow.
    const Parts parts{&client_, &texts_, &analytics_, &counters_, &scheduler_, &fallback_};
    return run(parts, type);
}

QCoro::Task<void> ReviewService::run(Parts parts, ReviewType type) {
    InAppReviewClient &client = *parts.client;
    const l10n::CustomLocalization &texts = *parts.texts;
    reporting::AnalyticService &analytics = *parts.analytics;
    ReviewCounters &counters = *parts.counters;
    utils::Scheduler &scheduler = *parts.scheduler;
    ReviewFallbackPresenter &fallback = *parts.fallback;
    try {
        if (type == ReviewType::about) {
            co_await client.openStoreListingAsync();
            analytics.review(reviewTypeName(type));
            co_return;
        }
        const std::optional<int> threshold = ReviewCounters::threshold(type);
        // Equality makes the prompt come once: with a threshold of 2, calls find 0, 1, 2, 3, and
        // only the third goes on.
        if (threshold && counters.count(type) != *threshold) {
            counters.increment(type);
            co_return;
        }
        // Counted before the wait, so a second call during the delay finds the threshold passed
        // and does not prompt too.
        counters.increment(type);
        co_await scheduler.sleepAsync(kPromptDelayMs);
        if (co_await client.isAvailableAsync()) {
            co_await client.requestReviewAsync();
            // Reached only when the request did not throw, so failed requests are not reported as
            // reviews.
            analytics.review(reviewTypeName(type));
        } else {
            fallback.showFallback(texts.profile_rate_exception());
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Review error: ") + QString::fromUtf8(error.what());
        // The count is not taken back after an error, so that type does not prompt again with
        // these counters.
        fallback.showFallback(texts.profile_rate_exception());
    }
}

} // namespace lirva::app::services
