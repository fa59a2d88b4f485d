// A page behind a short link, or a pasted text. The first byte picks which.
// A page gives no target or a non-empty one that the page contains; a text
// resolves to an id and a kind where a playlist or album id is 22 letters
// and digits (or what followed an app prefix), an unknown one the whole
// trimmed text; a text the import field takes always resolves to the
// playlist or album its path names.
#include "app/spotify_import/spotify_input.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QtGlobal>

#include <cstdlib>

using namespace lirva::app::spotify_import;

namespace spotify_short_link_pages_fuzz {

void shortLinkPagesRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void shortLinkPagesText(const QString &text) {
    const SpotifyResolvedInput resolved = spotifyParseInput(text);
    const QString trimmed = text.trimmed();
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]{22}$"));
    switch (resolved.type) {
    case SpotifyResourceType::unknown:
        shortLinkPagesRequire(resolved.id == trimmed);
        break;
    case SpotifyResourceType::playlist:
    case SpotifyResourceType::album:
        shortLinkPagesRequire(!resolved.id.isEmpty());
        shortLinkPagesRequire(id.match(resolved.id).hasMatch() ||
                              trimmed.startsWith(QStringLiteral("sp.")));
        break;
    }
    if (spotifyIsPublicMusicLink(trimmed, QStringLiteral("open.spotify.com"))) {
        // The kind and the id are those of the path the field checked, never
        // of a query, fragment or user info.
        const QStringList segments =
            QUrl(trimmed, QUrl::StrictMode).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        shortLinkPagesRequire(!segments.isEmpty() && resolved.id == segments.back());
        shortLinkPagesRequire(segments.size() >= 2 &&
                              resolved.type ==
                                  (segments[segments.size() - 2] == QStringLiteral("playlist")
                                       ? SpotifyResourceType::playlist
                                       : SpotifyResourceType::album));
    }
}

} // namespace spotify_short_link_pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace spotify_short_link_pages_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        const QByteArray page = lirva::fuzz::toBytes(data + 1, size - 1);
        if (const std::optional<QString> target = spotifyShortLinkTarget(page)) {
            shortLinkPagesRequire(!target->isEmpty());
            shortLinkPagesRequire(QString::fromUtf8(page).contains(*target));
        }
        return 0;
    }
    shortLinkPagesText(lirva::fuzz::toText(data + 1, size - 1));
    return 0;
}
