#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace lirva::app::services::push {

// The banner's view: image, title (one line), body (at most two lines) and a
// close button. A click anywhere else runs the tap action, then closes.
class PushNotification final : public QFrame {
    Q_OBJECT

public:
    struct Content {
        std::optional<QPixmap> image;
        std::optional<QString> title;
        std::optional<QString> body;
        QString closeText;
    };

    PushNotification(Content content, std::function<void()> onTap, std::function<void()> onClose,
                     QWidget *parent = nullptr);

    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString bodyText() const;
    [[nodiscard]] bool hasImage() const;
    [[nodiscard]] QToolButton *closeButton() const { return close_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupImage(const std::optional<QPixmap> &image);
    void setupTexts(const std::optional<QString> &title, const std::optional<QString> &body);
    void setupClose(const QString &closeText);
    void elide();

    std::function<void()> onTap_;
    std::function<void()> onClose_;
    QLabel *image_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *body_ = nullptr;
    QToolButton *close_ = nullptr;
    QString fullTitle_;
    QString fullBody_;
};

} // namespace lirva::app::services::push
