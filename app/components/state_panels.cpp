/*
 * Paints and lays out the badge, card and notice that a view shows in place of content or above
 * it, and a scrolling view that centres such a card. Painted colours are not stored: each
 * paintEvent reads the current theme, while the fonts and colours of child labels are pushed into
 * them by an applyTheme method. The constructors that need applyTheme therefore create their
 * labels first, then connect themeChanged and call it once themselves. ModernStatePanel puts a
 * ModernIconBadge at its top, and errorStatePanel returns a compact panel of that kind with an
 * optional retry button.
 */
#include "app/components/state_panels.h"

#include "app/components/kit_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/box_shadow.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::blendOver;
using ui::theme::faded;

namespace {

void statePanelsColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

} // namespace

// With emphasis the given colour is not used. Without it a missing colour falls back to the
// theme's primary, and a missing glyph size falls back to a share of the tile in both cases. These
// fallbacks are resolved while painting, so the primary tone follows a theme change.
ModernIconBadge::ModernIconBadge(ui::UiContext ui, Glyph glyph, int size,
                                 std::optional<QColor> color, std::optional<int> glyphSize,
                                 bool emphasis, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , glyph_(glyph)
    , size_(size)
    , color_(color)
    , glyphSize_(glyphSize)
    , emphasis_(emphasis) {
    // Room for the emphasised glow around the tile.
    setFixedSize(size_, size_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void ModernIconBadge::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one pixel outline inside the widget; on the full rect
    // its outer half would be cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is a share of the tile's size, so small and large badges keep the same shape: a
    // share of 0.3 would give 12 on a 40 pixel tile.
    const double r = kit::panel.badgeRadius * size_;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    QColor glyphColor;
    if (emphasis_) {
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, k.brand);
        g.setColorAt(0.5, k.accentViolet);
        g.setColorAt(1, k.accentBlue);
        p.fillPath(path, g);
        p.setPen(QPen(faded(k.white, kit::panel.badgeRimOpacity), 1));
        p.drawPath(path);
        glyphColor = k.white;
    } else {
        const QColor tone = color_.value_or(t.colors.primary);
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, faded(tone, kit::panel.badgeTop));
        g.setColorAt(1, faded(tone, kit::panel.badgeBottom));
        p.fillPath(path, g);
        p.setPen(QPen(faded(tone, kit::panel.badgeBorder), 1));
        p.drawPath(path);
        // The tone itself when it reads on its own tint, else a deeper one.
        glyphColor = ui::theme::AppTheme::accentOn(
            tone, blendOver(faded(tone, kit::panel.badgeTop), t.colors.surface));
    }
    const double gs = glyphSize_.value_or(qRound(kit::panel.badgeGlyph * size_));
    // Equal margins centre the glyph: 20 pixels of glyph on a 44 pixel tile start at (44 - 20) / 2
    // = 12.
    paintGlyph(p, QRectF((size_ - gs) / 2, (size_ - gs) / 2, gs, gs), glyph_, glyphColor);
}

// Stacks badge, title, message, extra widget and action row from top to bottom. The column's own
// spacing is zero and each gap is added together with its part, so a part left out leaves no gap
// behind. The layouts make the extra widget and the actions children of the panel, which deletes
// them with itself.
ModernStatePanel::ModernStatePanel(ui::UiContext ui, Glyph glyph, const QString &title,
                                   const QString &message, QWidget *extra,
                                   std::vector<QWidget *> actions, bool compact, QWidget *parent)
    : QWidget(parent), ui_(ui), compact_(compact) {
    auto *column = new QVBoxLayout(this);
    // The added pixel is the rim that paintEvent leaves around the card, so the padding counts
    // from the card's edge.
    const int pad = (compact ? kit::panel.compactPadding : kit::panel.padding) + 1;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    const int badgeSize = compact ? kit::panel.compactBadge : kit::panel.badge;
    auto *badge =
        new ModernIconBadge(ui_, glyph, badgeSize, std::nullopt, std::nullopt, true, this);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(compact ? kit::panel.compactBadgeGap : kit::panel.badgeGap);
    title_ = new QLabel(title, this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);
    // A message of blanks counts as none: message_ stays null, which applyTheme and callers of
    // messageLabel() have to expect.
    if (!message.trimmed().isEmpty()) {
        column->addSpacing(kit::panel.messageGap);
        message_ = new QLabel(message, this);
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        column->addWidget(message_);
    }
    const int sectionGap = compact ? kit::panel.compactSectionGap : kit::panel.sectionGap;
    if (extra != nullptr) {
        column->addSpacing(sectionGap);
        column->addWidget(extra);
    }
    if (!actions.empty()) {
        column->addSpacing(sectionGap);
        // This row has no parent yet, so the actions become children of the panel when addLayout
        // puts the row into the column. The stretches at both ends keep them centred.
        auto *row = new QHBoxLayout;
        row->setSpacing(kit::panel.actionSpacing);
        row->addStretch();
        for (QWidget *action : actions) {
            row->addWidget(action);
        }
        row->addStretch();
        column->addLayout(row);
    }
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void ModernStatePanel::applyTheme() {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle titleStyle = compact_ ? t.text.titleLarge : t.text.headlineSmall;
    titleStyle.weight = QFont::ExtraBold;
    titleStyle.letterSpacing = kit::panel.titleLetterSpacing;
    title_->setFont(t.font(titleStyle));
    statePanelsColor(title_, t.colors.onSurface);
    if (message_ != nullptr) {
        message_->setFont(t.font(t.text.bodyMedium));
        statePanelsColor(message_, t.colors.onSurfaceVariant);
    }
    // The labels repaint on their own; this is for the card, whose colours paintEvent takes from
    // the theme.
    update();
}

void ModernStatePanel::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rim = QRectF(rect());
    const double rr = compact_ ? kit::panel.compactRimRadius : kit::panel.rimRadius;
    // The layers go from back to front: shadow, rim, card. Another order would hide the rim or lay
    // the shadow over the card.
    ui::paintBoxShadow(
        p, rim.adjusted(1, 1, -1, -1), rr - 1,
        {.color = faded(k.black, dark ? kit::panel.shadowDark : kit::panel.shadowLight),
         .offset = {0, kit::panel.shadowY},
         .blur = kit::panel.shadowBlur,
         .spread = kit::panel.shadowSpread});
    QLinearGradient g(rim.topLeft(), rim.bottomRight());
    g.setColorAt(0, faded(k.brand, kit::panel.rimPink));
    g.setColorAt(0.5, faded(k.accentViolet, kit::panel.rimViolet));
    g.setColorAt(1, faded(t.colors.outlineVariant, kit::panel.rimOutline));
    QPainterPath rimPath;
    rimPath.addRoundedRect(rim, rr, rr);
    p.fillPath(rimPath, g);
    // The card covers the rim's gradient except for one pixel on each side, which stays visible as
    // the border. Its radius is one smaller so that both curves share a centre and the border
    // keeps its width in the corners.
    QPainterPath card;
    card.addRoundedRect(rim.adjusted(1, 1, -1, -1), rr - 1, rr - 1);
    // The tint is mixed into the surface colour before filling; painted as a translucent layer it
    // would let the rim's gradient show through the card.
    p.fillPath(card,
               blendOver(faded(k.accentViolet, dark ? kit::panel.fillDark : kit::panel.fillLight),
                         t.colors.surfaceContainerLow));
}

// The error text goes in as the panel's title with no message under it, so messageLabel() is null
// on this panel.
ModernStatePanel *errorStatePanel(ui::UiContext ui, const QString &message,
                                  std::function<void()> onRetry, QWidget *parent) {
    std::vector<QWidget *> actions;
    if (onRetry) {
        auto *retry = new KitButton(ui, l10n::CustomLocalization().error_load_again(),
                                    KitButton::Kind::filled, std::move(onRetry));
        retry->setObjectName(QStringLiteral("error_retry_button"));
        actions.push_back(retry);
    }
    auto *panel = new ModernStatePanel(ui, Glyph::error, message, {}, nullptr, std::move(actions),
                                       true, parent);
    panel->setObjectName(QStringLiteral("error_state_panel"));
    return panel;
}

// Nests the child in an inner widget within a scroll area that fills the view. The child must not
// be null. It becomes part of the inner widget and is deleted with the view; child_ is kept for
// resizeEvent.
ModernStateView::ModernStateView(const ui::theme::CustomTheme &theme, QWidget *child,
                                 QWidget *parent)
    : QWidget(parent), child_(child) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget has to grow with the viewport, or the stretches above and below the child
    // would have no room to share and a short panel would not be centred.
    scroll->setWidgetResizable(true);
    // A centred column: it grows downwards, never sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    auto *grid = new QVBoxLayout(inner);
    const int inset = kit::panel.viewInset;
    grid->setContentsMargins(inset, inset, inset, inset);
    grid->addStretch();
    child->setMaximumWidth(kit::panel.viewMaxWidth);
    grid->addWidget(child, 0, Qt::AlignHCenter);
    grid->addStretch();
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(theme, scroll);
    outer->addWidget(scroll);
}

void ModernStateView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The panel takes a comfortable width when the view has it, so a short
    // message reads on one or two lines instead of a narrow column.
    const int room = width() - 2 * kit::panel.viewInset;
    // The clamp keeps the width from going negative in a very narrow view. With an inset of 20 and
    // a preferred width of 500, a view of 400 gives 360, one of 1000 gives 500 and one of 30 gives
    // 0.
    child_->setMinimumWidth(std::clamp(room, 0, kit::panel.viewPreferredWidth));
}

ModernInlineNotice::ModernInlineNotice(ui::UiContext ui, const QString &text, Glyph glyph,
                                       bool error, QWidget *parent)
    : QWidget(parent), ui_(ui), error_(error) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kit::panel.noticeSide, kit::panel.noticeVertical, kit::panel.noticeSide,
                            kit::panel.noticeVertical);
    row->setSpacing(kit::panel.noticeGap);
    glyph_ = new LirvaIcon(glyph, kit::panel.noticeGlyph, {}, this);
    row->addWidget(glyph_, 0, Qt::AlignTop);
    text_ = new QLabel(text, this);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void ModernInlineNotice::applyTheme() {
    const auto &t = ui_.theme.theme();
    const QColor tone = error_ ? t.colors.error : t.colors.primary;
    // The box behind the glyph is a translucent tint, so the glyph's colour is chosen against that
    // tint as it looks over the surface colour, not against the bare tone.
    glyph_->setColor(ui::theme::AppTheme::accentOn(
        tone, blendOver(faded(tone, kit::panel.noticeFill), t.colors.surface)));
    text_->setFont(t.font(t.text.bodyMedium));
    // Error text is coloured against the same mixed background. An ordinary notice keeps a neutral
    // text colour and shows its tone in the glyph and the box alone.
    statePanelsColor(
        text_,
        error_ ? ui::theme::AppTheme::accentOn(
                     tone, blendOver(faded(tone, kit::panel.noticeFill), t.colors.surface), true)
               : t.colors.onSurfaceVariant);
    update();
}

void ModernInlineNotice::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const QColor tone = error_ ? t.colors.error : t.colors.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kit::panel.noticeRadius,
                        kit::panel.noticeRadius);
    // This fill lets whatever lies behind the notice show through. The colours picked in
    // applyTheme count on the theme's surface being there, with the same noticeFill opacity.
    p.fillPath(path, faded(tone, kit::panel.noticeFill));
    p.setPen(QPen(faded(tone, kit::panel.noticeBorder), 1));
    p.drawPath(path);
}

} // namespace lirva::app::components
