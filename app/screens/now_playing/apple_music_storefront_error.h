#pragma once

#include "app/playback/apple_music_storefront_recovery.h"
#include "app/ui/ui_context.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace lirva::app::components {
class KitButton;
}
namespace lirva::app::components::cards {
class CardTextLine;
}

namespace lirva::app::screens::now_playing {

// Opens a link in the app that handles it; true when it could.
using ExternalUrlOpener = std::function<QCoro::Task<bool>(QUrl url)>;

// The recovery card of a playback that failed because the computer's store
// region is not the account's: it explains, opens the store switch and
// tries the playback again. A failed attempt to open the store says so
// until an attempt succeeds; while one is under way both buttons wait.
class AppleMusicStorefrontError final : public QWidget {
    Q_OBJECT
public:
    // Without `retry` the retry button is shown disabled.
    AppleMusicStorefrontError(ui::UiContext ui, playback::AppleMusicStorefrontRecovery diagnosis,
                              std::function<void()> retry, ExternalUrlOpener openUrl,
                              QWidget *parent = nullptr);

    [[nodiscard]] bool isOpening() const { return opening_; }
    [[nodiscard]] bool hasFailed() const { return failed_; }
    // The restore button's press.
    void restoreStore();

private:
    QCoro::Task<void> openStoreAsync();
    void refresh();
    void applyTheme();

    ui::UiContext ui_;
    playback::AppleMusicStorefrontRecovery diagnosis_;
    std::function<void()> retry_;
    ExternalUrlOpener openUrl_;
    bool opening_ = false;
    bool failed_ = false;
    QWidget *card_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *explanation_ = nullptr;
    QLabel *hint_ = nullptr;
    QLabel *failure_ = nullptr;
    components::KitButton *restore_ = nullptr;
    components::KitButton *retryButton_ = nullptr;
};

// The one-line notice that stands in for the mini player while playback
// cannot start for the store region; a tap runs `onTap` (the now-playing
// page), never the store link itself.
class AppleMusicStorefrontNotice final : public QWidget {
    Q_OBJECT
public:
    AppleMusicStorefrontNotice(ui::UiContext ui,
                               const playback::AppleMusicStorefrontRecovery &diagnosis,
                               std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ui::UiContext ui_;
    std::function<void()> onTap_;
    components::cards::CardTextLine *title_ = nullptr;
    components::cards::CardTextLine *action_ = nullptr;
};

} // namespace lirva::app::screens::now_playing
