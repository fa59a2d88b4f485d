#pragma once

#include "app/library/copy_to_library_provider.h"

class QWidget;

namespace lirva::app::core::di {
class ServiceContainer;
}

namespace lirva::app::core::library {

void registerLibraryPage(di::ServiceContainer &container);
void registerSpotifyPage(di::ServiceContainer &container);
void registerTopPlaylistPage(di::ServiceContainer &container);

// Opens the copy-to-library picker for a list of songs over `parent`; when
// the copy is done the playlist page opens on the target. Nothing happens
// when copy to library is not registered.
void openCopyToLibrary(di::ServiceContainer &container, QWidget *parent,
                       app::library::CopyToLibraryModel model);

} // namespace lirva::app::core::library
