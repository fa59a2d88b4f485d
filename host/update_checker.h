#pragma once

#include <QtCore/QObject>

namespace lirva::host {

// Checks the update feed in the background once launching has finished.
// Nothing to check against on this platform until a feed is configured.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject *parent = nullptr) : QObject(parent) {}

    void start();
    [[nodiscard]] bool isStarted() const { return m_started; }

signals:
    void started();

private:
    bool m_started = false;
};

} // namespace lirva::host
