/*
 * Explains a store region problem in two forms: a scrollable card with a restore and a retry
 * button, and a slim notice that passes taps and keys to a callback. In the card, a press runs
 * from restoreStore() into the coroutine openStoreAsync(), which records progress in opening_ and
 * failed_. refresh() turns those two flags into enabled buttons and a visible or hidden failure
 * line, so it has to follow each change to them. The notice keeps no such state.
 */
#include "app/screens/now_playing/apple_music_storefront_error.h"

#include "app/components/cards/card_text_line.h"
#include "app/components/glyph.h"
#include "app/components/kit_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;

// Plain text keeps characters that look like markup literal, where QLabel would otherwise guess
// the format from the content.
QLabel *storefrontLabel(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AppleMusicStorefrontError::AppleMusicStorefrontError(
    ui::UiContext ui, playback::AppleMusicStorefrontRecovery diagnosis, std::function<void()> retry,
    ExternalUrlOpener openUrl, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , diagnosis_(std::move(diagnosis))
    , retry_(std::move(retry))
    , openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("apple_music_storefront_error"));
    const l10n::CustomLocalization texts;
    const QString store = diagnosis_.displayName;

    // Under the explanation, in this order: the restore button, its hint,
    // the failure of the last attempt, then the retry.
    auto *extra = new QWidget(this);
    auto *extraColumn = ui::marginlessColumn(extra, Style::kStoreCardGap);
    // The lambda may hold this because the button is a descendant of the card and is destroyed
    // along with it.
    restore_ = new components::KitButton(
        ui_, texts.appleMusicRestoreStore(store), components::KitButton::Kind::filled,
        [this]() { restoreStore(); }, extra);
    restore_->setObjectName(QStringLiteral("apple_music_restore_store"));
    hint_ = storefrontLabel(extra, texts.appleMusicRestoreStoreHint());
    hint_->setObjectName(QStringLiteral("apple_music_restore_store_hint"));
    failure_ = storefrontLabel(extra, texts.appleMusicRestoreStoreFailed());
    failure_->setObjectName(QStringLiteral("apple_music_restore_store_failed"));
    extraColumn->addWidget(restore_, 0, Qt::AlignHCenter);
    extraColumn->addWidget(hint_);
    extraColumn->addWidget(failure_);

    retryButton_ = new components::KitButton(
        ui_, texts.error_load_again(), components::KitButton::Kind::outlined,
        [this]() {
            // Repeats the conditions under which refresh() enables the button, so the handler does
            // nothing without a callback or during an opening attempt, however it is reached.
            if (retry_ && !opening_) {
                retry_();
            }
        },
        this);
    retryButton_->setObjectName(QStringLiteral("apple_music_retry_playback"));

    // A diagnosis marked as a mismatch gets the mismatch text, any other gets the text worded as a
    // suggestion; both name the same store.
    auto *panel = new components::ModernStatePanel(
        ui_, components::Glyph::language, texts.appleMusicPlaybackUnavailable(),
        diagnosis_.mismatch ? texts.appleMusicStorefrontMismatch(store)
                            : texts.appleMusicStorefrontSuggestion(store),
        extra, {retryButton_}, false, this);
    panel->setMaximumWidth(Style::kStoreCardMaxWidth);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card_ = panel;
    explanation_ = panel->messageLabel();
    // The panel's message label is treated as optional, so it gets its name only if it exists.
    if (explanation_ != nullptr) {
        explanation_->setObjectName(QStringLiteral("apple_music_storefront_explanation"));
    }
    // A scroll view at least as high as the space, the card centred in it.
    auto *scroll = new QScrollArea(this);
    ui::scrollVerticallyOnly(*scroll);
    scroll->viewport()->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    auto *inner = new QWidget(scroll);
    auto *centre = new QVBoxLayout(inner);
    centre->setContentsMargins(Style::kStoreCardPadding, Style::kStoreCardPadding,
                               Style::kStoreCardPadding, Style::kStoreCardPadding);
    centre->addStretch(1);
    auto *row = new QHBoxLayout();
    row->addStretch(0);
    // The panel takes the width up to its maximum; beyond that the spacers on both sides share
    // what is left, which centres the card.
    row->addWidget(panel, 1);
    row->addStretch(0);
    centre->addLayout(row);
    centre->addStretch(1);
    scroll->setWidget(inner);
    // Has to follow setWidget(), which turns the automatic background on for the widget it
    // receives.
    inner->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    applyTheme();
    // Puts the starting flags into effect: the failure line is hidden, and the retry button is
    // disabled if there is no callback.
    refresh();
}

// A press during an attempt is dropped, so at most one coroutine per card is changing the flags.
void AppleMusicStorefrontError::restoreStore() {
    if (opening_) {
        return;
    }
    // The coroutine starts running at once, and dropping the returned task does not cancel it.
    auto task = openStoreAsync();
    Q_UNUSED(task);
}

QCoro::Task<void> AppleMusicStorefrontError::openStoreAsync() {
    // The card can be destroyed while the link is being opened. The guarded pointer then turns
    // null, and the coroutine ends without touching a member.
    QPointer<AppleMusicStorefrontError> self(this);
    opening_ = true;
    failed_ = false;
    refresh();
    // Stays false when there is no opener or when it throws, so both cases end in the same failure
    // line as a refused link.
    bool opened = false;
    if (openUrl_) {
        try {
            // A local copy keeps the callable, and whatever it captured, alive in the coroutine
            // frame even if the card goes away during the wait.
            auto open = openUrl_;
            const QUrl url = diagnosis_.restoreStoreUri();
            // The result goes into a local first; members may be written only after the check of
            // the guarded pointer below.
            opened = co_await open(url);
        } catch (...) {
            opened = false;
        }
    }
    if (!self) {
        co_return;
    }
    opening_ = false;
    failed_ = !opened;
    refresh();
}

void AppleMusicStorefrontError::refresh() {
    restore_->setEnabled(!opening_);
    retryButton_->setEnabled(!opening_ && static_cast<bool>(retry_));
    failure_->setVisible(failed_);
}

void AppleMusicStorefrontError::applyTheme() {
    const auto &theme = ui_.theme.theme();
    hint_->setFont(Style::secondaryFont(theme));
    failure_->setFont(Style::secondaryFont(theme));
    ui::setTextColor(*hint_, theme.hint);
    ui::setTextColor(*failure_, theme.colors.error);
}

AppleMusicStorefrontNotice::AppleMusicStorefrontNotice(
    ui::UiContext ui, const playback::AppleMusicStorefrontRecovery &diagnosis,
    std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), ui_(ui), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("apple_music_storefront_notice"));
    setCursor(Qt::PointingHandCursor);
    // Lets the notice take focus by Tab as well as by click; without focus keyPressEvent() would
    // not be reached.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(Style::kNoticeHeight);
    const l10n::CustomLocalization texts;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Style::kToolbarPadding, 0, Style::kToolbarPadding, 0);
    row->setSpacing(Style::kHeaderGap);
    const auto &theme = ui_.theme.theme();
    row->addWidget(new components::LirvaIcon(components::Glyph::language, Style::kNoticeGlyph,
                                             theme.colors.onSurface, this));
    auto *lines = new QVBoxLayout();
    lines->setSpacing(0);
    title_ = new components::cards::CardTextLine(texts.appleMusicPlaybackUnavailable(),
                                                 Style::secondaryFont(theme),
                                                 theme.colors.onSurface, this);
    action_ =
        new components::cards::CardTextLine(texts.appleMusicRestoreStore(diagnosis.displayName),
                                            Style::smallFont(theme), theme.primaryText, this);
    lines->addWidget(title_);
    lines->addWidget(action_);
    row->addLayout(lines, 1);
    auto *chevron = new components::LirvaIcon(components::Glyph::forward, Style::kNoticeGlyph,
                                              theme.hint, this);
    row->addWidget(chevron);
}

void AppleMusicStorefrontNotice::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The colour is read from the theme on each paint, so a repaint is enough to pick up a new
    // one.
    painter.fillRect(rect(), ui_.theme.theme().colors.surfaceContainer);
}

void AppleMusicStorefrontNotice::mouseReleaseEvent(QMouseEvent *event) {
    // The release must be the left button and still inside the notice, so dragging away before
    // letting go cancels the tap, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onTap_) {
        onTap_();
    }
}

void AppleMusicStorefrontNotice::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    // Other keys, and the handled ones when there is no callback, go on to the base class so that
    // parents can still use them.
    QWidget::keyPressEvent(event);
}

} // namespace lirva::app::screens::now_playing
