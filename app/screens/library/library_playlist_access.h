#pragma once

#include "app/components/play_buttons/add_resource_button.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <vector>

namespace lirva::app::library {
class CopyToLibraryProvider;
class LibraryStore;
} // namespace lirva::app::library

namespace lirva::app::screens::library {

// The add-to-library button's view of the user's library: the store's list
// and the copy-to-library provider, which adds a catalogue playlist and
// reads the library again once the service lists it.
class LibraryPlaylistAccessOverStore final
    : public components::play_buttons::LibraryPlaylistAccess {
public:
    LibraryPlaylistAccessOverStore(app::library::LibraryStore &store,
                                   app::library::CopyToLibraryProvider &copier)
        : m_store(store), m_copier(copier) {}

    [[nodiscard]] bool isLoaded() const override;
    void fillStore() override;
    [[nodiscard]] bool containsGlobalId(const QString &globalId) const override;
    void addToLibrary(const QString &globalId) override;
    void whenRefreshed(QObject *context, std::function<void()> changed) override;

private:
    struct Listener {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    QCoro::Task<void> addThenTell(QString globalId);

    app::library::LibraryStore &m_store;
    app::library::CopyToLibraryProvider &m_copier;
    std::vector<Listener> m_listeners;
};

} // namespace lirva::app::screens::library
