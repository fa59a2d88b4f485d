#pragma once

#include "app/catalogue/album_state.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::app::catalogue {

class AlbumBloc;
class AlbumProvider;

class AlbumEvent : public bloc::QvBlocEvent<AlbumBloc, AlbumState> {};

// Loads one album for its page; a load that finds nothing keeps the album
// already shown.
class LoadAlbumEvent final : public AlbumEvent {
public:
    LoadAlbumEvent(QString id, std::optional<QString> store, bool useCache)
        : id(std::move(id)), store(std::move(store)), useCache(useCache) {}
    QCoro::Task<void> applyAsync(AlbumBloc &bloc, bloc::Emitter<AlbumState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadAlbumEvent"); }

    QString id;
    std::optional<QString> store;
    bool useCache;
};

// Albums imported from the second streaming service ("sp.a-" ids), built
// with their tracks; none when the import has no album.
using ImportedAlbumSource = std::function<QCoro::Task<std::optional<apple::Album>>(QString id)>;

// Whether an id names an imported album or playlist ("sp.a-", "sp.p-").
[[nodiscard]] bool isImportedResourceId(const QString &id);

class AlbumBloc final : public bloc::QvBloc<AlbumEvent, AlbumState> {
public:
    // Without an import source imported ids find no album.
    explicit AlbumBloc(AlbumProvider &provider, ImportedAlbumSource imported = {});

    [[nodiscard]] AlbumProvider &provider() const { return provider_; }
    [[nodiscard]] const ImportedAlbumSource &imported() const { return imported_; }

private:
    AlbumProvider &provider_;
    ImportedAlbumSource imported_;
};

} // namespace lirva::app::catalogue
