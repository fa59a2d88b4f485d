#pragma once

#include <QtCore/QString>

namespace lirva::utils {

// The application's per-user folders (data, cache) are the platform's
// folders named after the application alone: ~/.local/share/Lirva and
// ~/.cache/Lirva. Earlier versions also named the organisation "Lirva", and
// the platform put both names in the path (~/.local/share/Lirva/Lirva).
class AppFolders {
public:
    enum class Lift {
        // No doubled folder: nothing to do.
        nothingToMove,
        // Everything in the doubled folder moved up, and the folder is gone.
        moved,
        // The application folder already holds data of its own: the doubled
        // folder stays as it is (nothing is merged or overwritten).
        keptInUse,
        // Something could not be moved; it stays where it was (see the log).
        incomplete,
    };

    // Moves the contents of `appFolder`/<its own name> up into `appFolder`,
    // once, before anything opens them. Runs only while the application
    // folder holds nothing but the doubled one; never overwrites, never
    // deletes a file. The move goes through a hidden staging folder, so one
    // that was interrupted finishes at the next start.
    static Lift liftDoubledFolder(const QString &appFolder);

    // The staging folder's name inside the application folder.
    [[nodiscard]] static QString stagingName(const QString &appFolder);
};

} // namespace lirva::utils
