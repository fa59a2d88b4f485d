#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

namespace lirva::app::services::network {
class PartnerSpotifyHttpsService;
}

namespace lirva::app::spotify_import {

// The partner import of the streaming service: kept registered next to the
// public import so its request service has an owner, but it does nothing
// yet. Nothing opens a page for it and nothing asks for its bloc.
class PartnerSpotifyProvider {
public:
    explicit PartnerSpotifyProvider(services::network::PartnerSpotifyHttpsService &service)
        : m_service(service) {}

    [[nodiscard]] services::network::PartnerSpotifyHttpsService &service() const {
        return m_service;
    }

private:
    services::network::PartnerSpotifyHttpsService &m_service;
};

// No content of its own.
struct PartnerSpotifyViewModel {
    bool operator==(const PartnerSpotifyViewModel &) const = default;
};

class PartnerSpotifyState final
    : public bloc::QvStateBase<PartnerSpotifyState, PartnerSpotifyViewModel> {
public:
    using QvStateBase::QvStateBase;
};

class PartnerSpotifyBloc;
class PartnerSpotifyEvent : public bloc::QvBlocEvent<PartnerSpotifyBloc, PartnerSpotifyState> {};

// Starts at version 0, not loading, with neither data nor error; it has no
// events.
class PartnerSpotifyBloc final : public bloc::QvBloc<PartnerSpotifyEvent, PartnerSpotifyState> {
public:
    PartnerSpotifyBloc() : QvBloc(PartnerSpotifyState(), QStringLiteral("flowPartnerSpotify")) {}
    ~PartnerSpotifyBloc() override { close(); }
};

} // namespace lirva::app::spotify_import
