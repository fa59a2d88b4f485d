/*
 * Asks in a bottom sheet how to join a shared link and returns the chosen mode, or nothing.
 * showShareJoinModePrompt opens the sheet with a builder that creates the prompt, then waits; a
 * tapped choice finishes the sheet with the mode as an integer, which is checked and turned back
 * into a mode. shareJoinModePromptTexts decides both the wording and which choices are offered, so
 * the prompt itself holds no rule about revoked or listen links. Sheet and prompt are tied by a
 * guarded pointer, not by ownership.
 */
#include "app/screens/share_link/share_join_mode_prompt.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_link_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

namespace {

using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkView;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;
using components::sheet::BottomSheet;

// One full-width choice of the prompt: icon, bold title over a small
// subtitle, and a trailing chevron. The primary choice is filled.
class JoinModeAction final : public AppleInteractiveSurface {
public:
    // Builds a row of icon, texts and chevron and puts it straight into the surface's layout. The
    // labels and icons must exist before alignTexts and applyTheme run at the end, since both use
    // them unchecked.
    JoinModeAction(ui::UiContext ui, Glyph glyph, const QString &title, const QString &subtitle,
                   bool filled, Handler onPressed, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), filled_(filled) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kShareLink.actionGap);
        icon_ = new LirvaIcon(glyph, kShareLink.actionIcon, {}, row);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        title_ = new QLabel(title, row);
        subtitle_ = new QLabel(subtitle, row);
        subtitle_->setWordWrap(true);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        // Points along the reading direction: turns round right to left.
        chevron_ = new LirvaIcon(Glyph::forward, kShareLink.actionChevron, {}, row);
        line->addWidget(icon_);
        line->addLayout(texts, 1);
        line->addWidget(chevron_);
        // Full width, unlike the kit's centred child: the chevron sits at the
        // trailing edge.
        row->setParent(this);
        layout()->addWidget(row);
        setInset(QMargins(kShareLink.actionPadding, kShareLink.actionPadding,
                          kShareLink.actionPadding, kShareLink.actionPadding));
        setCornerRadius(kShareLink.actionRadius);
        setMinimumExtent(QSize(0, kShareLink.actionMinHeight));
        setMinimumHeight(kShareLink.actionMinHeight);
        // The title names the action and the subtitle describes it, so assistive technology gets
        // both texts from the surface itself.
        setSemanticLabel(title);
        setAccessibleDescription(subtitle);
        setOnTap(std::move(onPressed));
        // Needed once by hand: changeEvent reports later changes of direction, not the one the
        // widget starts with.
        alignTexts();
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

protected:
    // The base class handles the event first, so its own reactions to changes are kept.
    void changeEvent(QEvent *event) override {
        AppleInteractiveSurface::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) {
            alignTexts();
        }
    }

private:
    // A Russian or English text is left to right itself: in a right-to-left
    // layout it still starts at the leading (right) edge.
    void alignTexts() {
        const Qt::Alignment leading =
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter;
        title_->setAlignment(leading);
        subtitle_->setAlignment(leading);
    }

    // Chooses the fill first and derives one ink colour from it for icon, chevron and both texts.
    // It runs at construction and again on a theme change, as the colours are copied into the
    // children and would otherwise stay those of the old theme.
    void applyTheme() {
        const auto &t = ui().theme.theme();
        const QColor fill = filled_
                                ? t.colors.primary
                                : ui::theme::faded(t.colors.primary, kShareLink.actionTintOpacity);
        // On the tint the primary colour is deepened where it would not read.
        const QColor ink =
            filled_ ? t.colors.onPrimary
                    : ui::theme::AppTheme::accentOn(
                          t.colors.primary, ui::theme::blendOver(fill, t.colors.surface), true);
        setIdleFill(fill);
        icon_->setColor(ink);
        chevron_->setColor(ink);
        ui::theme::TextStyle titleStyle = t.text.titleMedium;
        titleStyle.weight = QFont::Bold;
        title_->setFont(t.font(titleStyle));
        subtitle_->setFont(t.font(t.text.bodySmall));
        for (QLabel *label : {title_, subtitle_}) {
            // Changes a copy of the label's palette, so its other colour roles are kept.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ink);
            label->setPalette(palette);
        }
    }

    bool filled_;
    LirvaIcon *icon_ = nullptr;
    LirvaIcon *chevron_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
};

// The prompt's content inside the sheet (the sheet draws the grab handle).
class ShareJoinModePrompt final : public QWidget {
public:
    // Builds title, description, the offered choices and Cancel from top to bottom. The language
    // comes from the sheet's locale, since this widget is created without a parent by the sheet's
    // builder and has no inherited locale of its own yet.
    ShareJoinModePrompt(ui::UiContext ui, const ShareLinkView &link, BottomSheet &sheet,
                        QWidget *parent = nullptr)
        : QWidget(parent), ui_(ui) {
        setObjectName(QStringLiteral("share_join_mode_prompt"));
        const ShareJoinModePromptTexts texts = shareJoinModePromptTexts(sheet.locale(), link);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kShareLink.promptSide, kShareLink.promptTop,
                                   kShareLink.promptSide, kShareLink.promptBottom);
        column->setSpacing(kShareLink.promptGap);
        title_ = new QLabel(texts.title, this);
        title_->setObjectName(QStringLiteral("share_join_mode_title"));
        title_->setAlignment(Qt::AlignCenter);
        title_->setWordWrap(true);
        description_ = new QLabel(texts.description, this);
        description_->setObjectName(QStringLiteral("share_join_mode_description"));
        description_->setAlignment(Qt::AlignCenter);
        description_->setWordWrap(true);
        column->addWidget(title_);
        column->addWidget(description_);
        // The handlers hold a guarded pointer, which turns null when the sheet is destroyed; a raw
        // reference kept in them could outlive it.
        QPointer<BottomSheet> owner(&sheet);
        // Makes one tap handler per mode. The mode travels as a plain int inside a QVariant, and
        // showShareJoinModePrompt casts it back, so the two ends must change together: a choice of
        // remoteControl leaves here as its number and comes out there as remoteControl.
        const auto finishWith = [owner](ShareJoinMode mode) {
            return [owner, mode]() {
                if (owner) {
                    owner->finish(QVariant::fromValue(static_cast<int>(mode)));
                }
            };
        };
        const QLocale here = sheet.locale();
        if (texts.offersListen) {
            auto *listen = new JoinModeAction(
                ui_, Glyph::headphones,
                text(here, QStringLiteral("Play here"), QStringLiteral("Играть здесь")),
                text(here, QStringLiteral("Listen to the shared session on this device"),
                     QStringLiteral("Слушать общий эфир на этом устройстве")),
                true, finishWith(ShareJoinMode::listen), this);
            listen->setObjectName(QStringLiteral("share_deep_link_listen"));
            column->addWidget(listen);
        }
        // A remote choice comes with a listen choice, as both need a link that is not revoked. For
        // a revoked link neither block runs, and the description stands above Cancel alone.
        if (texts.offersRemote) {
            auto *remote = new JoinModeAction(
                ui_, Glyph::remoteControl,
                text(here, QStringLiteral("Remote only"), QStringLiteral("Только управлять")),
                text(here, QStringLiteral("Do not start local playback"),
                     QStringLiteral("Не запускать локальное воспроизведение")),
                false, finishWith(ShareJoinMode::remoteControl), this);
            remote->setObjectName(QStringLiteral("share_deep_link_remote"));
            column->addWidget(remote);
        }
        cancelLabel_ = new QLabel(text(here, QStringLiteral("Cancel"), QStringLiteral("Отмена")));
        cancelLabel_->setAlignment(Qt::AlignCenter);
        auto *cancel = new AppleInteractiveSurface(ui_, this);
        cancel->setObjectName(QStringLiteral("share_deep_link_cancel"));
        cancel->setChild(cancelLabel_);
        cancel->setSemanticLabel(cancelLabel_->text());
        cancel->setCornerRadius(kShareLink.actionRadius);
        cancel->setInset(QMargins(kShareLink.actionPadding, kShareLink.cancelPaddingY,
                                  kShareLink.actionPadding, kShareLink.cancelPaddingY));
        // Closes the sheet without handing over a mode, unlike the choices, which call finish.
        cancel->setOnTap([owner]() {
            if (owner) {
                owner->dismiss();
            }
        });
        column->addWidget(cancel);
        // Takes up the spare height below Cancel, so the texts and choices stay together at the
        // top of a tall sheet.
        column->addStretch(1);
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

    // Every text of the prompt is chosen by the one language rule.
    [[nodiscard]] static QString text(const QLocale &locale, const QString &english,
                                      const QString &russian) {
        return shareInlineText(locale, english, russian);
    }

private:
    void applyTheme() {
        const auto &t = ui_.theme.theme();
        ui::theme::TextStyle titleStyle = t.text.titleLarge;
        titleStyle.weight = QFont::Bold;
        title_->setFont(t.font(titleStyle));
        description_->setFont(t.font(t.text.bodyMedium));
        cancelLabel_->setFont(t.font(t.text.labelLarge));
        // Sets just the text colour, on a copy of the label's palette.
        const auto paint = [](QLabel *label, const QColor &color) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, color);
            label->setPalette(palette);
        };
        paint(title_, t.colors.onSurface);
        paint(description_, t.colors.onSurfaceVariant);
        paint(cancelLabel_,
              ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surface, true));
    }

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
    QLabel *description_ = nullptr;
    QLabel *cancelLabel_ = nullptr;
};

} // namespace

// Revocation outranks the link's mode. A control link that is not revoked offers both choices, a
// listen link offers listening alone, and a revoked link of either mode offers none. The
// description follows the same three cases, so text and buttons cannot disagree.
ShareJoinModePromptTexts shareJoinModePromptTexts(const QLocale &locale,
                                                  const ShareLinkView &link) {
    const bool revoked = link.revoked;
    const bool offersRemote = !revoked && link.mode == ShareLinkMode::control;
    ShareJoinModePromptTexts texts;
    // A missing name becomes an empty one and so takes the default title, as a name of blanks
    // does. Trimming serves the test alone: " Jazz " is shown with its blanks.
    const QString name = link.name.value_or(QString());
    // The owner's name of the link as they wrote it; blanks alone are no name.
    texts.title = name.trimmed().isEmpty()
                      ? shareInlineText(locale, QStringLiteral("Listen together"),
                                        QStringLiteral("Слушать вместе"))
                      : name;
    if (revoked) {
        texts.description = shareInlineText(locale, QStringLiteral("The owner disabled new joins."),
                                            QStringLiteral("Владелец отключил новые подключения."));
    } else if (offersRemote) {
        texts.description = shareInlineText(
            locale,
            QStringLiteral("Choose whether to play here or use this device only as a remote."),
            QStringLiteral(
                "Выберите: играть на этом устройстве или использовать его только как пульт."));
    } else {
        texts.description = shareInlineText(
            locale, QStringLiteral("Music will play on this device in sync with the owner."),
            QStringLiteral("Музыка будет играть на этом устройстве синхронно с владельцем."));
    }
    texts.offersListen = !revoked;
    texts.offersRemote = offersRemote;
    return texts;
}

// The link is taken by value because this is a coroutine: its parameters live on across the wait
// for the user, while a reference could point to something the caller has already destroyed.
QCoro::Task<std::optional<ShareJoinMode>>
showShareJoinModePrompt(QWidget *context, ui::UiContext ui, ShareLinkView link) {
    components::sheet::BottomSheetOptions options;
    options.heightFraction = kShareLink.promptHeightFraction;
    // Uses the same function as the visible heading, so the sheet is announced by the title it
    // shows when the context and the sheet share a locale.
    options.accessibleName = shareJoinModePromptTexts(context->locale(), link).title;
    // Captures copies, so the builder does not depend on this function's variables. The link's
    // state is that of the moment the prompt was requested; a later change does not alter the
    // choices.
    components::sheet::BottomSheetBuilder builder = [ui, link](BottomSheet &sheet) -> QWidget * {
        return new ShareJoinModePrompt(ui, link, sheet);
    };
    const std::optional<QVariant> result =
        co_await components::sheet::openBottomSheet(context, ui, std::move(options), builder);
    // No result, or one that cannot be read as an int, counts as no choice. From here on only
    // `result` is used, not the context widget, which may be gone after the wait.
    if (!result || !result->canConvert<int>()) {
        co_return std::nullopt;
    }
    // The cast accepts any int, so the cases list the modes that may be returned instead of
    // passing the cast value on.
    switch (static_cast<ShareJoinMode>(result->toInt())) {
    case ShareJoinMode::listen:
        co_return ShareJoinMode::listen;
    case ShareJoinMode::remoteControl:
        co_return ShareJoinMode::remoteControl;
    }
    // Reached when the number belongs to neither mode; the caller then sees the same empty answer
    // as for a closed sheet.
    co_return std::nullopt;
}

} // namespace lirva::app::screens::share_link
