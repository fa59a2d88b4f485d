#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace lirva::app::base::deep_link {

// The stream of links that reach the process from the operating system (the
// command line, a second launch). Links that arrive before anyone listens
// are kept, in order, for the first listener.
class IncomingLinks final : public QObject {
    Q_OBJECT
public:
    explicit IncomingLinks(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static IncomingLinks &instance();

    void deliver(const QUrl &link);
    // Starts listening; returns the links kept so far.
    [[nodiscard]] QList<QUrl> attach();
    [[nodiscard]] bool isAttached() const { return m_attached; }

signals:
    void linkArrived(const QUrl &link);

private:
    bool m_attached = false;
    QList<QUrl> m_pending;
};

} // namespace lirva::app::base::deep_link
