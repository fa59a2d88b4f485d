// The library's answers and its paging. The first byte picks what the rest
// is: a library answer (JSON text, read as the network layer reads it) that
// must either read or fail with the read errors, its playlists writing maps
// that read back stably; or lines of next links, one per page, that
// the paging rule follows. Paging must end without an event loop turn, ask no
// offset twice, never ask the first page again, and merge exactly the pages
// it fetched.
#include "app/apple/common/resource_json.h"
#include "app/services/network/https/apis/library_models.h"
#include "app/services/network/https/apis/next_function.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/base_exception.h"
#include "utils/bounded_json.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <cstdlib>
#include <string_view>

using lirva::app::apple::ResourceReadError;
using lirva::app::services::network::LibraryPlaylist;
using lirva::app::services::network::LibraryPlaylistFoldersResponse;
using lirva::app::services::network::LibraryPlaylistsResponse;
using lirva::app::services::network::LibraryPlaylistsTracksRelationshipResponse;
using lirva::app::services::network::NextFunction;
using lirva::utils::Json;

namespace library_paging_fuzz {

void libraryPagingRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class LibraryPagingQuietLogger final : public lirva::utils::Logger {
public:
    [[nodiscard]] QString name() const override { return QStringLiteral("fuzz"); }
    void log(const lirva::utils::LogRecord &) override {}
    void setLogLevel(lirva::utils::LogLevel) override {}
};

void libraryPagingAnswers(const Json &value) {
    try {
        if (const auto playlists = LibraryPlaylistsResponse::fromMap(value);
            playlists && playlists->data) {
            for (const LibraryPlaylist &playlist : *playlists->data) {
                // Stable from the second copy on (a first copy may gain
                // defaults the answer lacked).
                const auto again = LibraryPlaylist::fromMap(playlist.toMap());
                libraryPagingRequire(again && again->id == playlist.id);
                const Json written = again->toMap();
                const auto third = LibraryPlaylist::fromMap(written);
                libraryPagingRequire(third && third->toMap() == written);
            }
        }
    } catch (const ResourceReadError &) {
    } catch (const lirva::utils::RequiredException &) {
    }
    try {
        (void)LibraryPlaylistsTracksRelationshipResponse::fromMap(value);
    } catch (const ResourceReadError &) {
    } catch (const lirva::utils::RequiredException &) {
    }
    try {
        (void)LibraryPlaylistFoldersResponse::fromMap(value);
    } catch (const ResourceReadError &) {
    } catch (const lirva::utils::RequiredException &) {
    }
}

void libraryPagingLinks(const QString &text) {
    // Line i is the next link of page i; page 0 is the first response. A page
    // fetched by an offset carries the link of the line after the last one
    // used, so the same offset may come back any number of times.
    const QStringList links = text.split(QLatin1Char('\n'));
    LibraryPlaylistsResponse first;
    first.data.emplace();
    first.data->push_back(LibraryPlaylist{QStringLiteral("0"), {}, {}, {}, {}});
    if (!links.value(0).isEmpty()) {
        first.next = links.value(0);
    }
    int served = 0;
    QSet<QString> asked;
    NextFunction<LibraryPlaylistsResponse>::PageFetcher fetch =
        [&links, &served, &asked](
            std::optional<QString> offset) -> QCoro::Task<std::optional<LibraryPlaylistsResponse>> {
        libraryPagingRequire(offset.has_value());
        QString key = *offset;
        while (key.size() > 1 && key.startsWith(QLatin1Char('0'))) {
            key.remove(0, 1);
        }
        libraryPagingRequire(key != QStringLiteral("0") && !asked.contains(key));
        asked.insert(key);
        ++served;
        LibraryPlaylistsResponse page;
        page.data.emplace();
        page.data->push_back(LibraryPlaylist{QString::number(served), {}, {}, {}, {}});
        const QString next = links.value(served);
        if (!next.isEmpty()) {
            page.next = next;
        }
        co_return page;
    };
    LibraryPagingQuietLogger logger;
    QCoro::Task<void> paging = NextFunction<LibraryPlaylistsResponse>::fillByNext(
        &first, fetch, &logger, QStringLiteral("fuzz"));
    libraryPagingRequire(paging.isReady());
    libraryPagingRequire(first.data->size() == static_cast<std::size_t>(served) + 1);
    libraryPagingRequire(!first.next.has_value() && first.lastPageLoaded == true);
}

} // namespace library_paging_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace library_paging_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 1) {
        libraryPagingLinks(lirva::fuzz::toText(data + 1, size - 1));
        return 0;
    }
    Json value;
    try {
        value = lirva::utils::BoundedJson::parse(
            std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    } catch (const std::exception &) {
        return 0;
    }
    libraryPagingAnswers(value);
    return 0;
}
