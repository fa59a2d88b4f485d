// The input is a pasted link. Whatever the parser takes must name a
// resource of the service's own host with a two-letter storefront and an id
// of the kind's form, keep the text as it was pasted (trimmed), and parse
// again to the same target; a station it names has a title that is not blank.
#include "app/catalogue/music_link.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <cstdlib>

namespace music_link_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool asciiMatch(const QString &pattern, const QString &value) {
    for (const QChar c : value) {
        if (c.unicode() > 0x7f) {
            return false;
        }
    }
    return QRegularExpression(pattern).match(value).hasMatch();
}

} // namespace music_link_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace music_link_fuzz;
    using lirva::app::catalogue::AppleMusicLinkResourceType;
    using lirva::app::catalogue::AppleMusicLinkTarget;
    const QString host = QStringLiteral("music.example");
    const QString text = lirva::fuzz::toText(data, size);
    const std::optional<AppleMusicLinkTarget> target = AppleMusicLinkTarget::tryParse(text, host);
    if (!target) {
        return 0;
    }
    require(target->url == text.trimmed());
    require(target->url.size() <= lirva::app::catalogue::kAppleMusicLinkMaxLength);
    require(asciiMatch(QStringLiteral("^[a-z]{2}$"), target->storefront));
    switch (target->type) {
    case AppleMusicLinkResourceType::song:
    case AppleMusicLinkResourceType::album:
        require(asciiMatch(QStringLiteral("^\\d+$"), target->id));
        break;
    case AppleMusicLinkResourceType::playlist:
        require(asciiMatch(QStringLiteral("^pl\\.[A-Za-z0-9-]+$"), target->id));
        break;
    case AppleMusicLinkResourceType::station:
        require(asciiMatch(QStringLiteral("^(?:ra|st)\\.[A-Za-z0-9-]+$"), target->id));
        require(target->slug.has_value());
        break;
    }
    const QUrl url(target->url);
    require(url.host().toLower() == host || url.host().toLower() == QStringLiteral("www.") + host);
    require(url.userInfo().isEmpty() && url.port() == -1);
    const std::optional<AppleMusicLinkTarget> again =
        AppleMusicLinkTarget::tryParse(target->url, host);
    require(again.has_value() && *again == *target);
    require(!target->historyKey().isEmpty());
    // A station is played and remembered under this name: never blank.
    require(!target->stationTitleFallback().trimmed().isEmpty());
    return 0;
}
