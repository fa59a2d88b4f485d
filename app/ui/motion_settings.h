#pragma once

#include <QtCore/QObject>

namespace lirva::app::ui {

// Whether the user asked for less motion. The desktop has no system switch
// for it that Qt reads, so it is one of the app's settings; views with
// animations follow `changed`.
class MotionSettings final : public QObject {
    Q_OBJECT

public:
    explicit MotionSettings(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static MotionSettings &shared();

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce) {
        if (reduce == m_reduceMotion) {
            return;
        }
        m_reduceMotion = reduce;
        Q_EMIT changed(reduce);
    }

signals:
    void changed(bool reduceMotion);

private:
    bool m_reduceMotion = false;
};

} // namespace lirva::app::ui
