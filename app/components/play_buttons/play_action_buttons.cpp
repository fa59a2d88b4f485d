#include "app/components/play_buttons/play_action_buttons.h"

#include "app/components/modern_action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/context_extension.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components::play_buttons {

namespace {

constexpr int kPairGap = 8;

void playActionLabel(ModernActionButton *button, bool shown) {
    if (auto *label = button->findChild<QLabel *>(QStringLiteral("modern_action_button_label"))) {
        label->setVisible(shown);
    }
}

} // namespace

PlayActionButtons::PlayActionButtons(ui::UiContext ui, PlayActionHandlers handlers, QWidget *parent)
    : QWidget(parent), ui_(ui), handlers_(std::move(handlers)) {
    setObjectName(QStringLiteral("play_action_buttons"));
    const l10n::CustomLocalization texts;
    auto *row = ui::marginlessRow(this, kPairGap);
    shuffle_ = new ModernActionButton(
        ui_, texts.shuffle(), Glyph::shuffle, [this]() { pressShuffle(); },
        QStringLiteral("play_action_shuffle"), this);
    play_ = new ModernActionButton(
        ui_, texts.play(), Glyph::play, [this]() { pressPlay(); },
        QStringLiteral("play_action_play"), this);
    row->addWidget(shuffle_, 1);
    row->addWidget(play_, 1);
    setSongCount(std::nullopt);
}

void PlayActionButtons::setSongCount(std::optional<int> count) {
    count_ = count;
    // What a press would refuse shows as disabled (an album of no songs
    // offered both as if they played).
    shuffle_->setEnabled(count_ && *count_ > 0);
    play_->setEnabled(!count_ || *count_ > 0);
}

void PlayActionButtons::pressPlay() {
    // A list known to be empty has nothing to start.
    if (count_ && *count_ == 0) {
        return;
    }
    if (handlers_.play) {
        handlers_.play();
    }
}

void PlayActionButtons::pressShuffle() {
    if (!count_ || *count_ == 0) {
        return;
    }
    if (handlers_.shuffle) {
        handlers_.shuffle();
    }
}

void PlayActionButtons::fitLabels() {
    // The device's size, not the page's: a list page under the app bar and
    // the mini player is always lower than its window.
    const QWidget *frame = window() != nullptr ? window() : this;
    const bool small =
        ui::LayoutMetrics::compute(std::nullopt, QSizeF(frame->size()), ui_.theme.brightness())
            .smallDevice;
    labels_ = !small;
    playActionLabel(shuffle_, labels_);
    playActionLabel(play_, labels_);
}

void PlayActionButtons::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

void PlayActionButtons::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A window that only grows taller leaves the pair's own size as it was.
    if (window() != this && window() != watched_) {
        if (watched_ != nullptr) {
            watched_->removeEventFilter(this);
        }
        watched_ = window();
        watched_->installEventFilter(this);
    }
    fitLabels();
}

bool PlayActionButtons::eventFilter(QObject *watched, QEvent *event) {
    if (watched == watched_ && event->type() == QEvent::Resize) {
        fitLabels();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lirva::app::components::play_buttons
