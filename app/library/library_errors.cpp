/*
 * Gives each library error one fixed default text through the base exception; the store and the
 * repository throw the first, the provider the second when an answer holds no playlist.
 */
#include "app/library/library_errors.h"

namespace lirva::app::library {

LibraryUnavailableError::LibraryUnavailableError()
    : utils::BaseException(
          utils::L10NMessage::defaultOnly(QStringLiteral("The library could not be loaded"))) {}

LibraryPlaylistMissingError::LibraryPlaylistMissingError()
    : utils::BaseException(
          utils::L10NMessage::defaultOnly(QStringLiteral("The library playlist was not found"))) {}

LibraryFolderError::LibraryFolderError()
    : utils::BaseException(
          utils::L10NMessage::defaultOnly(QStringLiteral("Can't create folder for playlist"))) {}

} // namespace lirva::app::library
