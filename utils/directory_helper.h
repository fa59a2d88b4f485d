#pragma once

#include "utils/rating_type.h"

#include <QtCore/QString>

namespace lirva::utils {

// The application's folders: a subfolder named after the channel prefix (a
// setting) inside the platform's library and temporary folders.
class DirectoryHelper {
public:
    // `libraryRoot` and `temporaryRoot` default to the platform's folders.
    explicit DirectoryHelper(QString channelPrefix, QString libraryRoot = platformLibraryFolder(),
                             QString temporaryRoot = platformTemporaryFolder());

    [[nodiscard]] static QString platformLibraryFolder();
    [[nodiscard]] static QString platformTemporaryFolder();

    [[nodiscard]] QString getDirectory(FolderType type) const;
    // The application folder in the library folder; the library folder itself
    // when the subfolder cannot be made.
    [[nodiscard]] QString getLibraryDirectory() const;
    // The application folder in the temporary folder; throws when it cannot be made.
    [[nodiscard]] QString getTemporaryDirectory() const;
    // Makes sure `directory` exists (with its parents); throws when it cannot.
    static void existDirectory(const QString &directory);

private:
    [[nodiscard]] QString subfolderOf(const QString &root) const;

    QString channelPrefix_;
    QString libraryRoot_;
    QString temporaryRoot_;
};

} // namespace lirva::utils
