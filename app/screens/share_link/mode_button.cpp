/*
 * Lays out a tappable row with an icon tile, two texts, an optional count badge and a trailing
 * chevron that gives way to a spinner. The loading flag and the stored action are the only state:
 * their setters save the value and call refresh, which derives the tap handler, the enabled state
 * and the visible marks from it. refresh ends in applyTheme, which also runs alone when the theme
 * or layout direction changes. Texts and count go straight to their labels.
 */
#include "app/screens/share_link/mode_button.h"

#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using components::Glyph;

ModeButton::ModeButton(ui::UiContext ui, Glyph icon, QWidget *parent)
    : AppleInteractiveSurface(ui, parent) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kShareSheet.modeGap);
    tile_ = new ShareIconTile(ui, icon, row);
    line->addWidget(tile_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new QLabel(row);
    // Both texts ignore their width hint, so long wording cannot widen the button; the subtitle
    // wraps and grows in height instead.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_ = new QLabel(row);
    subtitle_->setWordWrap(true);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    line->addLayout(texts, 1);
    badgeSurface_ = new components::AppleInteractiveSurface(ui, row);
    badgeSurface_->setObjectName(QStringLiteral("share_mode_badge"));
    badge_ = new QLabel;
    badge_->setAlignment(Qt::AlignCenter);
    badgeSurface_->setChild(badge_);
    badgeSurface_->setInset(QMargins(kShareSheet.badgePaddingX, kShareSheet.badgePaddingY,
                                     kShareSheet.badgePaddingX, kShareSheet.badgePaddingY));
    badgeSurface_->setCornerRadius(kShareSheet.badgeRadius);
    // Starts hidden because no count is known yet; setCount shows it.
    badgeSurface_->hide();
    line->addWidget(badgeSurface_, 0, Qt::AlignVCenter);
    chevron_ = new components::LirvaIcon(Glyph::forward, kShareSheet.modeChevron, {}, row);
    line->addWidget(chevron_);
    spinner_ = new components::onboarding::BusyIndicator(ui, row);
    spinner_->setObjectName(QStringLiteral("share_mode_spinner"));
    spinner_->setFixedSize(kShareSheet.modeSpinner, kShareSheet.modeSpinner);
    spinner_->hide();
    line->addWidget(spinner_);
    // Full width: the chevron sits at the trailing edge.
    row->setParent(this);
    layout()->addWidget(row);
    setInset(QMargins(kShareSheet.modePadding, kShareSheet.modePadding, kShareSheet.modePadding,
                      kShareSheet.modePadding));
    setCornerRadius(kShareSheet.actionRadius);
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Comes last because it touches the tile, chevron and spinner and, through applyTheme, the
    // labels and badge.
    refresh();
}

// The title also serves as the accessible label of the whole button and the subtitle as its
// description, so assistive tools get the same wording as the screen.
void ModeButton::setTexts(const QString &title, const QString &subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    setSemanticLabel(title);
    setAccessibleDescription(subtitle);
}

void ModeButton::setCount(std::optional<int> count) {
    // The test is for a count being present, not for its value: 3 shows "3", 0 still shows "0",
    // and only nullopt hides the badge.
    badgeSurface_->setVisible(count.has_value());
    badge_->setText(count ? QString::number(*count) : QString());
}

void ModeButton::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

void ModeButton::setAction(Handler onTap) {
    // Kept apart from the attached handler so that an action set during loading is not lost:
    // refresh attaches an empty one for now, and setLoading(false) attaches the stored one.
    action_ = std::move(onTap);
    refresh();
}

QString ModeButton::title() const {
    return title_->text();
}

QString ModeButton::subtitle() const {
    return subtitle_->text();
}

std::optional<QString> ModeButton::badgeText() const {
    // isVisibleTo(this) asks whether the badge would show if the button did, so the answer is
    // right even before the button is on screen.
    return badgeSurface_->isVisibleTo(this) ? std::optional(badge_->text()) : std::nullopt;
}

void ModeButton::changeEvent(QEvent *event) {
    AppleInteractiveSurface::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyTheme();
    }
}

void ModeButton::refresh() {
    // Taps are attached only while enabled.
    const bool enabled = !loading_;
    // An empty handler replaces the action while loading, so the block on taps does not rest on
    // the disabled state alone.
    setOnTap(enabled ? action_ : Handler{});
    setEnabled(enabled);
    chevron_->setVisible(!loading_);
    spinner_->setVisible(loading_);
    tile_->setMuted(!enabled);
    applyTheme();
}

void ModeButton::applyTheme() {
    const auto &t = ui().theme.theme();
    const bool enabled = !loading_;
    ui::theme::TextStyle titleStyle = t.text.titleSmall;
    titleStyle.weight = QFont::DemiBold;
    title_->setFont(t.font(titleStyle));
    // Only the title fades while loading; the subtitle keeps its hint colour in both states.
    paintShareLabel(title_,
                    enabled ? t.colors.onSurface
                            : ui::theme::faded(t.colors.onSurface, kShareSheet.disabledOpacity));
    subtitle_->setFont(t.font(t.text.bodySmall));
    paintShareLabel(subtitle_, t.hint);
    title_->setAlignment(shareLeadingAlignment(this));
    subtitle_->setAlignment(shareLeadingAlignment(this));
    ui::theme::TextStyle badgeStyle = t.text.labelSmall;
    badgeStyle.weight = QFont::Bold;
    badge_->setFont(t.font(badgeStyle));
    // The badge fill is translucent, so its text colour is worked out against the blend of that
    // fill over surfaceContainer, the colour taken as the button's ground. The surface itself
    // still gets the unblended fill.
    const QColor badgeFill = ui::theme::faded(t.colors.primary, kShareSheet.tintOpacity);
    paintShareLabel(badge_, ui::theme::AppTheme::accentOn(
                                t.colors.primary,
                                ui::theme::blendOver(badgeFill, t.colors.surfaceContainer), true));
    badgeSurface_->setIdleFill(badgeFill);
    chevron_->setColor(t.hint);
}

} // namespace lirva::app::screens::share_link
