/*
 * Tells the user how an update check ended, with one message box per outcome. Each show method
 * builds a box through makeUpdateBox, adds its buttons and opens it without blocking, so the call
 * returns before the user has answered, and no answer is reported back from here.
 */
#include "host/update/dialog_update_user_driver.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace lirva::host::update {

namespace {

// A window-modal box that deletes itself once answered.
QMessageBox *makeUpdateBox(QWidget *window, QMessageBox::Icon icon, const QString &text,
                           const QString &detail) {
    // Made without standard buttons, so that each caller adds its own.
    auto *box = new QMessageBox(icon, QStringLiteral("Software Update"), text,
                                QMessageBox::NoButton, window);
    box->setInformativeText(detail);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

} // namespace

void DialogUpdateUserDriver::showUpdateReady(const UpdateOffer &offer,
                                             const QString &currentVersion) {
    QMessageBox *box = makeUpdateBox(
        m_window, QMessageBox::Information, QStringLiteral("A new version of Lirva is available."),
        QStringLiteral("Lirva %1 has been downloaded and verified. You have %2.")
            .arg(offer.displayVersion, currentVersion));
    QPushButton *install =
        box->addButton(QStringLiteral("Install Update"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box->setDefaultButton(install);
    // Copied out of the offer, since the click comes after this call has returned and the caller's
    // offer may be gone by then.
    const QString path = offer.packagePath;
    // Opening the package leaves it to whatever program the desktop has set for that file type;
    // Later just closes the box.
    QObject::connect(install, &QPushButton::clicked, box,
                     [path]() { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    box->open();
}

void DialogUpdateUserDriver::showUpToDate(const QString &currentVersion) {
    QMessageBox *box = makeUpdateBox(
        m_window, QMessageBox::Information, QStringLiteral("You’re up to date!"),
        QStringLiteral("Lirva %1 is currently the newest version available.").arg(currentVersion));
    box->addButton(QMessageBox::Ok);
    box->open();
}

void DialogUpdateUserDriver::showCheckFailed(const QString &message) {
    QMessageBox *box = makeUpdateBox(m_window, QMessageBox::Warning,
                                     QStringLiteral("Lirva could not check for updates."), message);
    box->addButton(QMessageBox::Ok);
    box->open();
}

} // namespace lirva::host::update
