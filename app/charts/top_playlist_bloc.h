#pragma once

#include "app/charts/top_playlists.h"
#include "app/services/network/https/apis/https_apis_fwd.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lirva::app::charts {

class TopPlaylistBloc;

// The first chart of the answer for a storefront and offset.
class TopPlaylistProvider {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxOffset = 199;

    using Fetch = std::function<QCoro::Task<std::optional<TopPlaylistsResponse>>(QString storeFront,
                                                                                 int offset)>;

    explicit TopPlaylistProvider(services::network::CatalogAppleHttpsService &catalog);
    explicit TopPlaylistProvider(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // None above offset 199 (nothing asked) and when the answer holds no
    // chart; a chart whose list is empty is an empty page. A failed request
    // throws.
    [[nodiscard]] QCoro::Task<std::optional<TopPlaylists>> fetchPlaylistAsync(QString storeFront,
                                                                              int offset);

private:
    Fetch m_fetch;
};

class TopPlaylistState final : public bloc::QvStateBase<TopPlaylistState, TopPlaylistModel> {
public:
    using QvStateBase::QvStateBase;
};

class TopPlaylistEvent : public bloc::QvBlocEvent<TopPlaylistBloc, TopPlaylistState> {};

// The first page when reloading, without a model or for another storefront;
// else the next page. A failed first page is the bloc's error; a failed
// later page ends the paging with what was loaded.
class LoadTopPlaylistEvent final : public TopPlaylistEvent {
public:
    explicit LoadTopPlaylistEvent(bool reload) : reload(reload) {}
    QCoro::Task<void> applyAsync(TopPlaylistBloc &bloc,
                                 bloc::Emitter<TopPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadTopPlaylistEvent");
    }
    bool reload;
};

class RefreshTopPlaylistEvent final : public TopPlaylistEvent {
public:
    QCoro::Task<void> applyAsync(TopPlaylistBloc &bloc,
                                 bloc::Emitter<TopPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("RefreshTopPlaylistEvent");
    }
};

class TopPlaylistBloc final : public bloc::QvBloc<TopPlaylistEvent, TopPlaylistState> {
public:
    TopPlaylistBloc(TopPlaylistProvider &provider, std::function<QString()> storeFront);
    ~TopPlaylistBloc() override;

    [[nodiscard]] TopPlaylistProvider &provider() const { return m_provider; }
    [[nodiscard]] QString storeFront() const { return m_storeFront ? m_storeFront() : QString(); }

private:
    TopPlaylistProvider &m_provider;
    std::function<QString()> m_storeFront;
};

} // namespace lirva::app::charts
