/*
 * Loads the favourite playlists for the bloc. The load event marks the state as loading, waits for
 * the provider, which turns the source's JSON objects into entries, and then emits the finished
 * model.
 */
#include "app/catalogue/liked_playlist_bloc.h"

namespace lirva::app::catalogue {
namespace {

std::optional<QString> favoriteText(const utils::Json &map, const char *key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    // Must come before is_number, which is true for integers as well: 42 becomes "42" here without
    // passing through a double.
    if (found->is_number_integer()) {
        return QString::number(found->get<qint64>());
    }
    if (found->is_number()) {
        return QString::number(found->get<double>());
    }
    if (found->is_boolean()) {
        return found->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Only arrays and objects are left by now; they are kept as their JSON text.
    return QString::fromStdString(found->dump());
}

} // namespace

FavoritePlaylistEntry FavoritePlaylistEntry::fromJson(const utils::Json &map) {
    FavoritePlaylistEntry entry;
    if (!map.is_object()) {
        return entry;
    }
    entry.playlistId = favoriteText(map, "playlistId").value_or(QString());
    entry.storeFront = favoriteText(map, "storeFront").value_or(QString());
    entry.name = favoriteText(map, "name");
    entry.imageUrl = favoriteText(map, "imageUrl");
    return entry;
}

QCoro::Task<LikedPlaylistModel> LikedPlaylistProvider::loadAsync() {
    LikedPlaylistModel model;
    // Calling an empty std::function would throw, so having no source gives an empty list instead.
    if (!m_source) {
        co_return model;
    }
    const std::vector<utils::Json> maps = co_await m_source();
    for (const utils::Json &map : maps) {
        // fromJson would turn a non-object into a blank entry, so it is skipped here.
        if (map.is_object()) {
            model.entries.push_back(FavoritePlaylistEntry::fromJson(map));
        }
    }
    co_return model;
}

QCoro::Task<void> LoadLikedPlaylistEvent::applyAsync(LikedPlaylistBloc &bloc,
                                                     bloc::Emitter<LikedPlaylistState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    LikedPlaylistModel model = co_await bloc.provider().loadAsync();
    // The emitter may have finished while the load was suspended; the loaded model is then
    // dropped.
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

} // namespace lirva::app::catalogue
