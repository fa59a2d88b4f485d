/*
 * Turns a push message's loosely typed data into PushData, then decides from it what a tap or an
 * arrival in the foreground should do. Parsing does not fail: data that is not an object gives the
 * defaults, which plan no action for a tap and a banner in the foreground.
 */
#include "app/services/push/push_data.h"

#include "app/services/url_opener.h"
#include "utils/dynamic_casts.h"

#include <QtCore/QUrl>

namespace lirva::app::services::push {

namespace {

std::optional<QString> textOf(const toolkit::Value &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return toolkit::toQString(value.get<std::string>());
    }
    // Other types become their JSON text, so a session id sent as the number 42 reads "42".
    return toolkit::toQString(value.dump());
}

} // namespace

PushData PushData::parse(const toolkit::Value &data) {
    PushData parsed;
    if (!data.is_object()) {
        return parsed;
    }
    const toolkit::Value &link = utils::DynamicCasts::field(data, kLink);
    if (link.is_string()) {
        parsed.link = toolkit::toQString(link.get<std::string>());
    }
    parsed.landing =
        utils::DynamicCasts::asBool(utils::DynamicCasts::field(data, kLanding)).value_or(false);
    parsed.action = textOf(utils::DynamicCasts::field(data, kAction));
    parsed.sessionId = textOf(utils::DynamicCasts::field(data, kSessionId));
    return parsed;
}

bool PushData::isSharedPlaybackWake() const {
    return action == QLatin1String(kSharedPlaybackWakeHost);
}

PushTapAction planTap(const PushData &data) {
    // The wake comes first, so its action wins even when the message also has a link.
    if (data.isSharedPlaybackWake()) {
        return PushTapAction::sharedPlaybackWake;
    }
    if (!data.link || data.link->trimmed().isEmpty()) {
        return PushTapAction::none;
    }
    const QUrl url(data.link->trimmed(), QUrl::StrictMode);
    // A landing link is either opened outside or refused; it does not fall back to a deep link.
    if (data.landing) {
        return isAllowedExternalUrl(url) ? PushTapAction::openOutside
                                         : PushTapAction::refusedOutside;
    }
    return url.isValid() ? PushTapAction::openDeepLink : PushTapAction::none;
}

PushForegroundAction planForeground(const PushData &data) {
    return data.isSharedPlaybackWake() ? PushForegroundAction::sharedPlaybackWake
                                       : PushForegroundAction::showBanner;
}

} // namespace lirva::app::services::push
