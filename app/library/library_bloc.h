#pragma once

#include "app/services/network/https/apis/library_models.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <optional>
#include <vector>

namespace lirva::app::library {

class LibraryBloc;
class LibraryStore;
using services::network::LibraryPlaylist;

struct LibraryViewModel {
    std::optional<std::vector<LibraryPlaylist>> items;

    [[nodiscard]] services::network::Json toMap() const;
    bool operator==(const LibraryViewModel &other) const { return toMap() == other.toMap(); }
};

class LibraryState final : public bloc::QvStateBase<LibraryState, LibraryViewModel> {
public:
    using QvStateBase::QvStateBase;
};

class LibraryEvent : public bloc::QvBlocEvent<LibraryBloc, LibraryState> {};

// Shows the store's list: at once when it has one and the load is not
// forced; else after a fill (forced: from the web library).
class LoadLibraryEvent final : public LibraryEvent {
public:
    explicit LoadLibraryEvent(bool force) : force(force) {}
    QCoro::Task<void> applyAsync(LibraryBloc &bloc, bloc::Emitter<LibraryState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadLibraryEvent"); }
    bool force;
};

// A playlist was added to the library: reload it from the service.
class RefreshLibraryEvent final : public LibraryEvent {
public:
    QCoro::Task<void> applyAsync(LibraryBloc &bloc, bloc::Emitter<LibraryState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("RefreshLibraryEvent");
    }
};

// One bloc for the life of the process; it follows the store's additions.
class LibraryBloc final : public bloc::QvBloc<LibraryEvent, LibraryState> {
public:
    explicit LibraryBloc(LibraryStore &store);
    ~LibraryBloc() override;

    [[nodiscard]] LibraryStore &store() const { return m_store; }

private:
    LibraryStore &m_store;
    QObject m_context;
};

} // namespace lirva::app::library
