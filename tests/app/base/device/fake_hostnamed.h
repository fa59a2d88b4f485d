#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace lirva::app::base::device {

// systemd-hostnamed as far as the computer's name goes: its two name
// properties, on the bus the test starts.
class FakeHostnamed final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
    Q_PROPERTY(QString PrettyHostname READ prettyHostname)
    Q_PROPERTY(QString StaticHostname READ staticHostname)
public:
    [[nodiscard]] QString prettyHostname() const { return pretty; }
    [[nodiscard]] QString staticHostname() const { return staticName; }

    QString pretty;
    QString staticName;
};

} // namespace lirva::app::base::device
