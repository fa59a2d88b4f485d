#pragma once

#include "app/library/copy_to_library_provider.h"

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

} // namespace lirva::app::core::library
