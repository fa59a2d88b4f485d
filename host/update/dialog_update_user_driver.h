#pragma once

#include "host/update/update_user_driver.h"

#include <QtCore/QPointer>

class QWidget;

namespace lirva::host::update {

// The desktop's update windows: message boxes on the program's window. The
// offer opens the verified package with the desktop's installer when the
// user agrees.
class DialogUpdateUserDriver final : public UpdateUserDriver {
public:
    explicit DialogUpdateUserDriver(QWidget *window) : m_window(window) {}

    void showUpdateReady(const UpdateOffer &offer, const QString &currentVersion) override;
    void showUpToDate(const QString &currentVersion) override;
    void showCheckFailed(const QString &message) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace lirva::host::update
