#pragma once

#include "app/services/toast_lirva_service.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <memory>

namespace lirva::app::services {

// "x2 (tap) + (heart) = (person) (check)": rating the song twice rates the
// artist. One toast at a time, at the bottom of the window.
class RatingHintToast final : public QFrame {
    Q_OBJECT

public:
    RatingHintToast(int rating, QColor accent, QColor hint, QWidget *parent);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QColor accent() const { return accent_; }

private:
    QColor accent_;
    QString text_;
};

class RatingHintOverlay final
    : public QObject
    , public RatingHintPresenter {
    Q_OBJECT

public:
    RatingHintOverlay(QWidget &window, utils::Scheduler &scheduler, QObject *parent = nullptr);
    ~RatingHintOverlay() override;

    void showRatingHint(int rating, RatingHintAccent accent, qint64 durationMs) override;
    [[nodiscard]] RatingHintToast *current() const { return toast_; }

private:
    void closeCurrent();

    QPointer<QWidget> window_;
    utils::Timer timer_;
    QPointer<RatingHintToast> toast_;
};

} // namespace lirva::app::services
