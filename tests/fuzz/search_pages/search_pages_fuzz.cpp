// The input is the answers to a search and its next pages, one JSON text a
// line, merged as the search list merges them. Whatever the answers' next
// links say, the list asks each page of a kind at most once: it stops, or
// asks an offset it has not asked before. Pages that do not read are
// skipped.
#include "app/catalogue/search_model.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <QtCore/QSet>
#include <QtCore/QtGlobal>

#include <array>
#include <cstdlib>
#include <string_view>

using lirva::app::catalogue::SearchModel;
using lirva::app::catalogue::SearchType;

namespace search_pages_fuzz {

void searchPagesRequire(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace search_pages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace search_pages_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    constexpr std::array<SearchType, 4> kinds{SearchType::artists, SearchType::albums,
                                              SearchType::songs, SearchType::playlists};
    const QByteArray input = lirva::fuzz::toBytes(data, size);
    // Each kind is paged on its own, as each search tab asks for its kind.
    for (const SearchType kind : kinds) {
        SearchModel model;
        QSet<QString> asked{model.nextOffset(kind)};
        for (const QByteArray &line : input.split('\n')) {
            if (model.isEnd(kind)) {
                break;
            }
            std::optional<SearchModel> page;
            try {
                const lirva::utils::Json json = lirva::utils::BoundedJson::parse(
                    std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
                page = SearchModel::fromJson(json, QStringLiteral("us"));
            } catch (const std::exception &) {
                continue;
            }
            const int before = model.count(kind);
            model = model.addMore(page);
            searchPagesRequire(model.count(kind) >= before);
            // A kind without a list yet (albums or songs of answers that had
            // none) has shown no page; the list asks only once it shows one.
            if (model.has(kind) && !model.isEnd(kind)) {
                const QString next = model.nextOffset(kind);
                searchPagesRequire(!asked.contains(next));
                asked.insert(next);
            }
        }
    }
    return 0;
}
