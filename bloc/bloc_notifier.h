#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace lirva::bloc {

// The Qt face of a bloc: templates cannot declare signals, so every bloc owns
// one of these. `stateChanged` carries the new state (a copy of the bloc's
// state type) and is also the context of the bloc's timers.
class BlocNotifier final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void stateChanged(const QVariant &state);
    void closed();
};

} // namespace lirva::bloc
