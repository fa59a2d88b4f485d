#include "app/components/play_buttons/play_action_buttons.h"

#include "app/components/modern_action_button.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/context_extension.h"
#include "app/l10n/custom_localization.h"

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

PlayActionButtons::PlayActionButtons(core::ui::UiContext ui, PlayActionHandlers handlers,
                                     QWidget *parent)
    : QWidget(parent), ui_(ui), handlers_(std::move(handlers)) {
    setObjectName(QStringLiteral("play_action_buttons"));
    const l10n::CustomLocalization texts;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPairGap);
    shuffle_ = new ModernActionButton(
        ui_, texts.shuffle(), Glyph::shuffle, [this]() { pressShuffle(); },
        QStringLiteral("play_action_shuffle"), this);
    play_ = new ModernActionButton(
        ui_, texts.play(), Glyph::play, [this]() { pressPlay(); },
        QStringLiteral("play_action_play"), this);
    row->addWidget(shuffle_, 1);
    row->addWidget(play_, 1);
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
    const bool small = core::ui::ContextExtension::of(this, ui_.theme.brightness()).smallDevice;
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
    fitLabels();
}

} // namespace lirva::app::components::play_buttons
