#pragma once

#include "app/services/push/push_presenter.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::services::push {

class PushNotification;

// The toast overlay of the main window for push banners: each banner sits
// at the top of the window, lasts its duration on the injected scheduler and
// goes when the route changes.
class PushBannerOverlay final
    : public QObject
    , public PushBannerHost {
    Q_OBJECT

public:
    // `fallbackImage` is shown when a message has no image (the product's
    // loading icon, when the assets have one).
    PushBannerOverlay(QWidget &window, utils::Scheduler &scheduler,
                      const l10n::CustomLocalization &texts,
                      std::optional<QPixmap> fallbackImage = std::nullopt,
                      QObject *parent = nullptr);
    ~PushBannerOverlay() override;

    void showBanner(const PushModel &model, qint64 durationMs) override;

    // The banners on screen, oldest first.
    [[nodiscard]] std::vector<PushNotification *> banners() const;

public slots:
    void routeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;
    void close(PushNotification *banner);
    void layoutBanners();

    QPointer<QWidget> window_;
    utils::Scheduler &scheduler_;
    const l10n::CustomLocalization &texts_;
    std::optional<QPixmap> fallbackImage_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace lirva::app::services::push
