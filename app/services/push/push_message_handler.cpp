/*
 * Turns a push message into its effect, on arrival and on tap. Both paths ask the wake dispatcher
 * first and stop there when the message is a wake. On arrival, other messages become a banner
 * whose callback holds a copy of the whole message and leads into onTapAsync, so a tapped banner
 * and a message opened from the system's list are handled alike. There planTap chooses the outcome
 * from the parsed data and the switch carries it out.
 */
#include "app/services/push/push_message_handler.h"

#include "app/base/deep_link/deep_link_opener.h"
#include "app/services/push/push_data.h"
#include "app/services/push/push_presenter.h"
#include "app/services/push/shared_playback_wake.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/report_redactor.h"
#include "app/services/url_opener.h"
#include "utils/spawn.h"

#include <QtCore/QUrl>

namespace lirva::app::services::push {

namespace {

const QString &tag() {
    static const QString kText = QString::fromLatin1(PushMessageHandler::kTag);
    return kText;
}

} // namespace

PushMessageHandler::PushMessageHandler(reporting::AnalyticService &analytics,
                                       PushPresenter &presenter, DeepLinkOpener &deepLinks,
                                       UrlOpener &externalOpener, SharedPlaybackWake &wake,
                                       utils::Logger &logger)
    : analytics_(analytics)
    , presenter_(presenter)
    , deepLinks_(deepLinks)
    , externalOpener_(externalOpener)
    , wake_(wake)
    , logger_(logger) {}

QCoro::Task<void> PushMessageHandler::onMessageAsync(PushMessage message) {
    try {
        // Comes first so that a wake shows no banner and records no analytics event.
        const bool isWake = co_await wake_.dispatchAsync(message.data);
        if (isWake) {
            const PushData data = PushData::parse(message.data);
            logger_.i(QStringLiteral("Shared playback wake push received: session=") +
                          data.sessionId.value_or(QStringLiteral("null")),
                      tag());
            co_return;
        }
        // The replace handler makes dump substitute bytes that are not valid UTF-8; a throw here
        // would end in the catch below and cost the message its banner.
        logger_.d(QStringLiteral("onMessage: ") +
                      reporting::ReportRedactor::redactText(toolkit::toQString(message.data.dump(
                          -1, ' ', false, toolkit::Value::error_handler_t::replace))),
                  tag());
        const PushData data = PushData::parse(message.data);
        analytics_.showPush(message.title.value_or(QString()));
        PushModel model;
        model.imageUrl = message.imageUrl;
        model.title = message.title;
        model.body = message.body;
        // Passed on because the presenter skips the wait for the home page on a landing.
        model.landing = data.landing;
        // The tap runs long after this handler; the handler lives for the process.
        model.onTap = [this, message]() { utils::spawn(onTapAsync(message)); };
        co_await presenter_.showPushAsync(std::move(model));
    } catch (const std::exception &error) {
        logger_.e(QStringLiteral("onMessage failed"), error, tag());
    }
}

QCoro::Task<void> PushMessageHandler::onTapAsync(PushMessage message) {
    try {
        // Asked again here, since an opened message or the launch message arrives without passing
        // through onMessageAsync.
        const bool isWake = co_await wake_.dispatchAsync(message.data);
        if (isWake) {
            co_return;
        }
        const PushData data = PushData::parse(message.data);
        // Recorded before the outcome is chosen, so a tap without a link still counts, with an
        // empty text.
        analytics_.pushTap(data.link.value_or(QString()));
        const PushTapAction action = planTap(data);
        // Outer blanks go first, because StrictMode makes a URL with a stray space invalid instead
        // of repairing it.
        const QUrl url = data.link ? QUrl(data.link->trimmed(), QUrl::StrictMode) : QUrl();
        switch (action) {
        case PushTapAction::openOutside:
            // A refusal by the opener ends the tap quietly; the analytics event is already
            // recorded.
            if (externalOpener_.canOpen(url)) {
                externalOpener_.open(url);
            }
            break;
        case PushTapAction::refusedOutside:
            logger_.w(QStringLiteral("push link not opened outside the app: scheme \"") +
                          url.scheme() + QStringLiteral("\" is not allowed"),
                      tag());
            break;
        case PushTapAction::openDeepLink:
            // Not awaited: the deep-link service waits for the home page itself.
            utils::spawn(deepLinks_.processLinkAsync(url));
            break;
        case PushTapAction::none:
        case PushTapAction::sharedPlaybackWake:
            break;
        }
    } catch (const std::exception &error) {
        logger_.e(QStringLiteral("push tap failed"), error, tag());
    }
}

} // namespace lirva::app::services::push
