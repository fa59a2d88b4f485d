/*
 * Compares the whole path, so true yields the liked list's fixed id, false the disliked one's, and
 * anything else gives none.
 */
#include "tests/support/fake_services/fake_share_links.h"

namespace lirva::test {

std::optional<FakeHttpReply> fakeRatedListShare(const QString &rest) {
    if (rest == QStringLiteral("playlists/link/create/true")) {
        return FakeHttpReply::json(R"("share-liked-1")");
    }
    if (rest == QStringLiteral("playlists/link/create/false")) {
        return FakeHttpReply::json(R"("share-disliked-1")");
    }
    return std::nullopt;
}

} // namespace lirva::test
