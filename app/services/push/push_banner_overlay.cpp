/*
 * Stacks banners as child widgets of a window and takes them down again. showBanner creates a
 * banner with its timer as one Entry; the timer, the banner's close action and routeChanged all
 * end in close, which drops the entry and moves the others up. The order of entries_ is the order
 * on screen, and layoutBanners recomputes it after a banner is added or closed and when the window
 * is resized.
 */
#include "app/services/push/push_banner_overlay.h"

#include "app/l10n/custom_localization.h"
#include "app/services/push/push_banner_style.h"
#include "app/services/push/push_notification.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace lirva::app::services::push {

struct PushBannerOverlay::Entry {
    explicit Entry(utils::Scheduler &scheduler) : timer(scheduler) {}
    QPointer<PushNotification> banner;
    utils::Timer timer;
};

PushBannerOverlay::PushBannerOverlay(QWidget &window, utils::Scheduler &scheduler,
                                     const l10n::CustomLocalization &texts,
                                     std::optional<QPixmap> fallbackImage, QObject *parent)
    : QObject(parent)
    , window_(&window)
    , scheduler_(scheduler)
    , texts_(texts)
    , fallbackImage_(std::move(fallbackImage)) {
    window.installEventFilter(this);
}

// The banners belong to the window, which may outlive this object, while their close actions point
// back here, so they are deleted at once. If the window went first, the QPointer is null and the
// delete does nothing.
PushBannerOverlay::~PushBannerOverlay() {
    for (const auto &entry : entries_) {
        entry->timer.stop();
        delete entry->banner.data();
    }
}

void PushBannerOverlay::showBanner(const PushModel &model, qint64 durationMs) {
    if (!window_) {
        return;
    }
    PushNotification::Content content;
    // Remote images are not fetched: the banner shows the product's icon.
    content.image = fallbackImage_;
    content.title = model.title;
    content.body = model.body;
    content.closeText = texts_.cancel();

    auto entry = std::make_unique<Entry>(scheduler_);
    // The close action needs the banner it is built into.
    auto handle = std::make_shared<QPointer<PushNotification>>();
    // The close action is made before the banner's address exists, so it reads the shared handle,
    // filled in just below.
    auto *banner = new PushNotification(
        std::move(content), model.onTap,
        [this, handle]() {
            if (*handle) {
                close(*handle);
            }
        },
        window_);
    *handle = banner;
    entry->banner = banner;
    entry->timer.startSingleShot(durationMs, banner, [this, banner]() { close(banner); });
    // The entry has to be in the list before layoutBanners runs, or the new banner would get no
    // geometry.
    entries_.push_back(std::move(entry));
    banner->show();
    banner->raise();
    layoutBanners();
}

std::vector<PushNotification *> PushBannerOverlay::banners() const {
    std::vector<PushNotification *> list;
    for (const auto &entry : entries_) {
        if (entry->banner) {
            list.push_back(entry->banner);
        }
    }
    return list;
}

void PushBannerOverlay::routeChanged() {
    // Iterates over a copy, because close erases from entries_.
    const auto current = banners();
    for (PushNotification *banner : current) {
        close(banner);
    }
}

void PushBannerOverlay::close(PushNotification *banner) {
    const auto it = std::find_if(
        entries_.begin(), entries_.end(),
        [banner](const std::unique_ptr<Entry> &entry) { return entry->banner == banner; });
    // A banner already closed has no entry any more, so a second close ends here.
    if (it == entries_.end()) {
        return;
    }
    (*it)->timer.stop();
    banner->hide();
    // Later: the close may come from the banner's own click handler.
    banner->deleteLater();
    entries_.erase(it);
    layoutBanners();
}

void PushBannerOverlay::layoutBanners() {
    if (!window_) {
        return;
    }
    const PushBannerStyle &style = kDefaultPushBannerStyle;
    // With insets of 8, a window 800 wide gives cards 784 wide; if the first is 60 high, the
    // second starts at 8 + 60 + 8 = 76.
    int top = style.topInset;
    const int width = std::max(window_->width() - 2 * style.sideInset, 1);
    for (PushNotification *banner : banners()) {
        const int height = banner->sizeHint().height();
        banner->setGeometry(style.sideInset, top, width, height);
        top += height + style.topInset;
    }
}

bool PushBannerOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        layoutBanners();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lirva::app::services::push
