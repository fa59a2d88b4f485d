/*
 * Logs a message, waits until the pages it needs are ready, then hands the banner to the host.
 */
#include "app/services/push/push_presenter.h"

namespace lirva::app::services::push {

namespace {

// Keeps a missing text apart from an empty one in the log.
QString orNull(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("null"));
}

} // namespace

QCoro::Task<void> PushPresenter::showPushAsync(PushModel model) {
    const QString tag = QString::fromLatin1(kTag);
    try {
        logger_.i(QStringLiteral("Show push - title: ") + orNull(model.title) +
                      QStringLiteral(", body: ") + orNull(model.body) +
                      QStringLiteral(", image: ") + orNull(model.imageUrl) +
                      QStringLiteral(", landing: ") +
                      (model.landing ? QStringLiteral("true") : QStringLiteral("false")),
                  tag);
        co_await readiness_.appPageReadyAsync();
        // A landing needs only the application page, so it can appear before the home page is
        // ready.
        if (!model.landing) {
            co_await readiness_.homePageReadyAsync();
        }
        // The model is the coroutine's own copy, so it survives the waits above.
        host_.showBanner(model, kBannerDurationMs);
    } catch (const std::exception &error) {
        logger_.e(QStringLiteral("showPush failed"), error, tag);
    }
}

} // namespace lirva::app::services::push
