#pragma once

#include "app/library/copy_to_library_provider.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core::library {

void registerLibraryPage(base::di::ServiceContainer &container);
void registerSpotifyPage(base::di::ServiceContainer &container);
void registerTopPlaylistPage(base::di::ServiceContainer &container);

// Opens the copy-to-library picker for a list of songs over `parent`; when
// the copy is done the playlist page opens on the target. Nothing happens
// when copy to library is not registered.
void openCopyToLibrary(base::di::ServiceContainer &container, QWidget *parent,
                       app::library::CopyToLibraryModel model);

// The pages' copy hook: opens the picker for `songs` over `anchor`.
using CopyToLibraryOpener =
    std::function<void(QWidget *anchor, std::optional<QString> name,
                       std::vector<apple::SongPtr> songs, QString sourceId, bool hasResources)>;
[[nodiscard]] CopyToLibraryOpener copyToLibraryOpener(base::di::ServiceContainer &container);

} // namespace lirva::app::core::library
