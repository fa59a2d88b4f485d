#pragma once

#include <QtCore/QString>

namespace lirva::host::update {

// A verified package, ready for the user to install.
struct UpdateOffer {
    QString title;
    QString version;
    QString displayVersion;
    // The package in the updater's private folder; it has passed the
    // signature check.
    QString packagePath;

    friend bool operator==(const UpdateOffer &, const UpdateOffer &) = default;
};

// What the user sees of updates. A background check only ever offers an
// update; a check the user asked for also answers "up to date" or why it
// failed.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    virtual void showUpdateReady(const UpdateOffer &offer, const QString &currentVersion) = 0;
    virtual void showUpToDate(const QString &currentVersion) = 0;
    virtual void showCheckFailed(const QString &message) = 0;
};

} // namespace lirva::host::update
