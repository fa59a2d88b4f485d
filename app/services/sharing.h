#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::services {

class TranslateService;
class UrlOpener;
class VibrationService;

// The application's short message bar.
class SnackBarPresenter {
public:
    virtual ~SnackBarPresenter() = default;
    virtual void showMessage(const QString &text, int secondsDuration) = 0;
};

// The system's share sheet, anchored at a rectangle on screen.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareAsync(QString subject, QString text, QRect origin) = 0;
};

// A desktop without a share sheet: a new mail with the subject and text.
class MailShareSheet final : public ShareSheet {
public:
    // `opener` should be the allow-listed opener.
    explicit MailShareSheet(UrlOpener &opener) : opener_(opener) {}
    QCoro::Task<void> shareAsync(QString subject, QString text, QRect origin) override;

private:
    UrlOpener &opener_;
};

// Clipboard and share sheet.
class Sharing {
public:
    static constexpr int kCopiedMessageSeconds = 11;

    Sharing(TranslateService &translate, VibrationService &vibration, SnackBarPresenter &snackBar,
            ShareSheet &shareSheet)
        : translate_(translate)
        , vibration_(vibration)
        , snackBar_(snackBar)
        , shareSheet_(shareSheet) {}

    // Throws utils::LocalizationNotInitialized before the catalogue is loaded.
    QCoro::Task<void> copyToClipboard(QString text);
    // True once the share sheet call has returned.
    QCoro::Task<bool> share(QString subject, std::optional<QRect> origin, QString text, int width);

    // The origin, or a strip one unit high across `width` at the top left.
    [[nodiscard]] static QRect anchorFor(const std::optional<QRect> &origin, int width);

private:
    TranslateService &translate_;
    VibrationService &vibration_;
    SnackBarPresenter &snackBar_;
    ShareSheet &shareSheet_;
};

} // namespace lirva::app::services
