/*
 * Keeps property changes and seek positions in the order they arrive, so that a test can pump the
 * event loop and then compare what a bus client received; the lists grow until the test itself
 * clears them.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <vector>

namespace lirva::host::remote {

// Receives org.freedesktop.DBus.Properties.PropertiesChanged on a bus.
class MprisSignalRecorder : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString interface;
        QVariantMap changed;
        QStringList invalidated;
    };

    std::vector<Change> changes;

    std::vector<qlonglong> seeks;

public slots:
    void seeked(qlonglong position) { seeks.push_back(position); }
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated) {
        changes.push_back({interface, changed, invalidated});
    }
};

} // namespace lirva::host::remote
