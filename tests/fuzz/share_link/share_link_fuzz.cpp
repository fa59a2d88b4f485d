// The input is read two ways: as the whole text a share yields, and as a
// backend's share id built into a rated list's link. Whatever is taken must
// be a web address with a host, and must read back as itself.
#include "app/components/share_resource_link.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

namespace share_link_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkTaken(const QUrl &link) {
    require(link.isValid());
    require(link.scheme() == QStringLiteral("https") || link.scheme() == QStringLiteral("http"));
    require(!link.host().isEmpty());
    const QString copied = link.toString(QUrl::FullyEncoded);
    const std::optional<QUrl> again = lirva::app::components::parseShareLink(copied);
    require(again.has_value());
    require(again->toString(QUrl::FullyEncoded) == copied);
}

} // namespace share_link_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace share_link_fuzz;
    const QString text = lirva::fuzz::toText(data, size);
    if (const std::optional<QUrl> link = lirva::app::components::parseShareLink(text)) {
        checkTaken(*link);
    }
    // As a share id: the link of a rated list keeps it inside one path step.
    const QString built = QStringLiteral("https://lirva.app/playlist/us/") +
                          QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed()));
    if (!text.trimmed().isEmpty()) {
        const std::optional<QUrl> link = lirva::app::components::parseShareLink(built);
        require(link.has_value());
        checkTaken(*link);
        require(link->host() == QStringLiteral("lirva.app"));
    }
    return 0;
}
