#include "app/catalogue/search_model.h"

#include "app/apple/common/resource_json.h"
#include "app/catalogue/read_context.h"

namespace lirva::app::catalogue {
namespace {

// A first page of fewer items than this ends its kind; songs use their own.
constexpr int kSearchShortPage = 12;
constexpr int kSearchShortFirstSongPage = 7;

// How a missing or empty part treats the list: albums and songs leave an
// absent list absent in one of the two cases, so that the album list of a
// query without album answers stays unasked-for rather than empty.
struct SearchMergeRule {
    bool createWhenPartMissing = true;
    bool createWhenPartEmpty = true;
    int firstPageShort = kSearchShortPage;
};

// A kind whose part brought nothing has no page left: its list (made empty
// where the rule asks for one) is marked as ended.
template <typename Response>
void searchEndKind(std::optional<Response> &list, bool createWhenAbsent) {
    if (!list && !createWhenAbsent) {
        return;
    }
    if (!list) {
        list.emplace();
        list->data.emplace();
    }
    list->lastPageLoaded = true;
}

template <typename Response>
void searchMergeKind(std::optional<Response> &list, const std::optional<Response> *part,
                     const SearchMergeRule &rule) {
    const bool partMissing = part == nullptr || !part->has_value() || !(*part)->data;
    if (partMissing) {
        searchEndKind(list, rule.createWhenPartMissing);
        return;
    }
    const auto &items = *(*part)->data;
    if (items.empty()) {
        searchEndKind(list, rule.createWhenPartEmpty);
        return;
    }
    const int n = static_cast<int>(items.size());
    // The offset this page was asked at: offsets asked must grow, so that no
    // page is asked, and its items shown, twice.
    const qint64 askedAt = list ? list->offset().value_or(QStringLiteral("0")).toLongLong() : 0;
    bool ended = false;
    if (!list) {
        list.emplace();
        list->data.emplace();
        ended = n < rule.firstPageShort;
    } else {
        if (!list->data) {
            list->data.emplace();
        }
        ended = n < kSearchShortPage;
    }
    list->data->reserve(list->data->size() + items.size());
    list->data->insert(list->data->end(), items.begin(), items.end());
    list->next = (*part)->next;
    list->href = (*part)->href;
    // Without a link to a further page there is nothing more to ask for:
    // asking again would start the kind over from the first page and show
    // its items twice.
    if (!list->next || !list->offset()) {
        ended = true;
    } else {
        // A link back to this page or an earlier one (or past what an
        // offset can say) would show pages again and ask them without end.
        bool readable = false;
        const qint64 nextAt = list->offset()->toLongLong(&readable);
        if (!readable || nextAt <= askedAt) {
            ended = true;
        }
    }
    list->lastPageLoaded = ended || list->lastPageLoaded.value_or(false);
}

// The items a fetched part brings; 0 without one.
template <typename Response>
std::size_t searchPartSize(const std::optional<Response> *part) {
    return part != nullptr && part->has_value() && (*part)->data ? (*part)->data->size() : 0;
}

// A copy of `list` whose items already have room for `extra` more, so that
// appending a page copies each item once (a plain copy has no spare room,
// and the append would move every item again into a larger block).
template <typename Response>
std::optional<Response> searchCopyWithRoom(const std::optional<Response> &list, std::size_t extra) {
    if (!list || !list->data || extra == 0) {
        return list;
    }
    Response copy;
    static_cast<apple::ResponseRoot &>(copy) = *list;
    copy.data.emplace();
    copy.data->reserve(list->data->size() + extra);
    copy.data->insert(copy.data->end(), list->data->begin(), list->data->end());
    return copy;
}

template <typename Response>
int searchCount(const std::optional<Response> &list) {
    return list && list->data ? static_cast<int>(list->data->size()) : 0;
}

template <typename Response>
bool searchEnded(const std::optional<Response> &list) {
    return list && list->lastPageLoaded.value_or(false);
}

template <typename Response>
QString searchOffset(const std::optional<Response> &list) {
    if (!list) {
        return QStringLiteral("0");
    }
    return list->offset().value_or(QStringLiteral("0"));
}

// `read` of the list of `type` in `model`; `otherwise` for a type it has not.
template <typename Result, typename Read>
Result searchOnKind(const SearchModel &model, SearchType type, Result otherwise, const Read &read) {
    switch (type) {
    case SearchType::artists:
        return read(model.artists);
    case SearchType::albums:
        return read(model.albums);
    case SearchType::songs:
        return read(model.songs);
    case SearchType::playlists:
        return read(model.playlists);
    }
    return otherwise;
}

} // namespace

QString searchTypeName(SearchType type) {
    switch (type) {
    case SearchType::artists:
        return QStringLiteral("artists");
    case SearchType::albums:
        return QStringLiteral("albums");
    case SearchType::songs:
        return QStringLiteral("songs");
    case SearchType::playlists:
        return QStringLiteral("playlists");
    }
    return QStringLiteral("songs");
}

QString toString(SearchType type) {
    return QStringLiteral("SearchType.") + searchTypeName(type);
}

SearchModel SearchModel::fromJson(const apple::Json &map, const QString &storefront) {
    SearchModel model;
    if (!map.is_object()) {
        return model;
    }
    const apple::ReadContext context = storeFrontReadContext(storefront);
    if (map.contains("artists")) {
        model.artists = apple::ArtistResponse::fromMap(map["artists"], context);
    }
    if (map.contains("albums")) {
        model.albums = apple::AlbumResponse::fromMap(map["albums"], context);
    }
    if (map.contains("songs")) {
        model.songs = apple::SongResponse::fromMap(map["songs"], context);
    }
    if (map.contains("playlists")) {
        model.playlists = apple::PlaylistResponse::fromMap(map["playlists"], context);
    }
    return model;
}

apple::Json SearchModel::toJson() const {
    apple::Json map = apple::Json::object();
    if (artists) {
        map["artists"] = artists->toMap();
    }
    if (albums) {
        map["albums"] = albums->toMap();
    }
    if (songs) {
        map["songs"] = songs->toMap();
    }
    if (playlists) {
        map["playlists"] = playlists->toMap();
    }
    return map;
}

SearchModel SearchModel::addMore(const std::optional<SearchModel> &page) const & {
    const bool hasPage = page.has_value();
    SearchModel merged;
    merged.artists =
        searchCopyWithRoom(artists, searchPartSize(hasPage ? &page->artists : nullptr));
    merged.albums = searchCopyWithRoom(albums, searchPartSize(hasPage ? &page->albums : nullptr));
    merged.songs = searchCopyWithRoom(songs, searchPartSize(hasPage ? &page->songs : nullptr));
    merged.playlists =
        searchCopyWithRoom(playlists, searchPartSize(hasPage ? &page->playlists : nullptr));
    return std::move(merged).addMore(page);
}

SearchModel SearchModel::addMore(const std::optional<SearchModel> &page) && {
    const bool hasPage = page.has_value();
    searchMergeKind(artists, hasPage ? &page->artists : nullptr, {});
    searchMergeKind(albums, hasPage ? &page->albums : nullptr, {.createWhenPartMissing = false});
    searchMergeKind(songs, hasPage ? &page->songs : nullptr,
                    {.createWhenPartEmpty = false, .firstPageShort = kSearchShortFirstSongPage});
    searchMergeKind(playlists, hasPage ? &page->playlists : nullptr, {});
    return std::move(*this);
}

int SearchModel::count(SearchType type) const {
    return searchOnKind(*this, type, 0, [](const auto &list) { return searchCount(list); });
}

bool SearchModel::isEnd(SearchType type) const {
    return searchOnKind(*this, type, false, [](const auto &list) { return searchEnded(list); });
}

bool SearchModel::has(SearchType type) const {
    return searchOnKind(*this, type, false, [](const auto &list) { return list.has_value(); });
}

QString SearchModel::nextOffset(SearchType type) const {
    return searchOnKind(*this, type, QStringLiteral("0"),
                        [](const auto &list) { return searchOffset(list); });
}

bool SearchModel::operator==(const SearchModel &other) const {
    return artists == other.artists && albums == other.albums && songs == other.songs &&
           playlists == other.playlists;
}

std::vector<apple::SongPtr> SearchViewModel::getCopySongs() const {
    if (!model.songs || !model.songs->data) {
        return {};
    }
    return apple::Song::copiesOf(*model.songs->data);
}

QString SearchViewModel::toString() const {
    return QStringLiteral("SearchViewModel(query: ") + query.value_or(QStringLiteral("null")) +
           QStringLiteral(", artists: ") + QString::number(model.count(SearchType::artists)) +
           QStringLiteral(", albums: ") + QString::number(model.count(SearchType::albums)) +
           QStringLiteral(", songs: ") + QString::number(model.count(SearchType::songs)) +
           QStringLiteral(", playlists: ") + QString::number(model.count(SearchType::playlists)) +
           QLatin1Char(')');
}

} // namespace lirva::app::catalogue
