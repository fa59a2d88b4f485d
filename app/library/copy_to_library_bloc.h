#pragma once

#include "app/library/copy_to_library_provider.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::library {

class CopyToLibraryBloc;

struct CopyToLibraryViewModel {
    // The user's editable library playlists.
    std::vector<LibraryPlaylist> playlists;
    CopyToLibraryModel model;
    bool isDone = false;
    // The target, once a copy finished (none after a creation that
    // returned none).
    std::optional<LibraryPlaylist> playlist;
    // Songs appended to an existing playlist.
    std::optional<int> songsAddedLength;
    // The list's name, or the default name.
    QString name;

    bool operator==(const CopyToLibraryViewModel &other) const;
};

class CopyToLibraryState final
    : public bloc::QvStateBase<CopyToLibraryState, CopyToLibraryViewModel> {
public:
    using QvStateBase::QvStateBase;
};

class CopyToLibraryEvent : public bloc::QvBlocEvent<CopyToLibraryBloc, CopyToLibraryState> {};

// Fills the picker with the editable playlists.
class LoadCopyToLibraryEvent final : public CopyToLibraryEvent {
public:
    QCoro::Task<void> applyAsync(CopyToLibraryBloc &bloc,
                                 bloc::Emitter<CopyToLibraryState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadCopyToLibraryEvent");
    }
};

// Copies into a new playlist of the app's folder.
class CreateNewCopyToLibraryEvent final : public CopyToLibraryEvent {
public:
    QCoro::Task<void> applyAsync(CopyToLibraryBloc &bloc,
                                 bloc::Emitter<CopyToLibraryState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("CreateNewCopyToLibraryEvent");
    }
};

// Appends to the chosen playlist.
class AddCopyToLibraryEvent final : public CopyToLibraryEvent {
public:
    explicit AddCopyToLibraryEvent(LibraryPlaylist playlist) : playlist(std::move(playlist)) {}
    QCoro::Task<void> applyAsync(CopyToLibraryBloc &bloc,
                                 bloc::Emitter<CopyToLibraryState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("AddCopyToLibraryEvent");
    }
    LibraryPlaylist playlist;
};

// One per opening of the picker.
class CopyToLibraryBloc final : public bloc::QvBloc<CopyToLibraryEvent, CopyToLibraryState> {
public:
    CopyToLibraryBloc(CopyToLibraryProvider &provider, CopyToLibraryModel model,
                      std::function<void(const QString &event)> analytics = {});
    ~CopyToLibraryBloc() override;

    [[nodiscard]] CopyToLibraryProvider &provider() const { return m_provider; }
    [[nodiscard]] const CopyToLibraryModel &model() const { return m_model; }
    void log(const QString &event) const {
        if (m_analytics) {
            m_analytics(event);
        }
    }

private:
    CopyToLibraryProvider &m_provider;
    CopyToLibraryModel m_model;
    std::function<void(const QString &)> m_analytics;
};

} // namespace lirva::app::library
