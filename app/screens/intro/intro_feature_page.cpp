/*
 * Builds one introduction page from its definition: a logo above a card that holds artwork and
 * copy. The constructor makes the parts, and applyMetrics refits them to the page's width and
 * height after each resize or change of layout direction. It derives two flags, wide_ and short_,
 * which choose the sizes, the direction of the card and the alignment of the copy. It then calls
 * applyTheme, as the title's font depends on wide_, and when the page is not wide it finally fits
 * the column's margins to the card.
 */
#include "app/screens/intro/intro_feature_page.h"

#include "app/components/branding/lirva_logo.h"
#include "app/components/leading_edge.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/hairline.h"
#include "app/components/onboarding/surface_card.h"
#include "app/screens/intro/intro_style.h"
#include "app/screens/intro/intro_title.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace lirva::app::screens::intro {

using components::onboarding::ActionButton;

namespace {

void introSetColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

} // namespace

IntroFeaturePage::IntroFeaturePage(ui::UiContext ui, IntroFeatureDef def,
                                   std::function<void()> onTrial, QWidget *parent)
    : QWidget(parent), ui_(ui), def_(std::move(def)) {
    // Reads the member, because the parameter def has already been moved from.
    setObjectName(def_.key);
    // The page lays itself out for the size it gets (beside or above, large
    // or small artwork): its own minimum must not hold the window wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column_ = new QVBoxLayout(this);
    column_->addStretch(1);
    // The logo comes before the card: it is inserted at index 1, just after the opening stretch,
    // and setupCard appends behind it. The stretch added last balances the first and keeps both
    // centred vertically.
    setLogoHeight(IntroStyle::kLogoDefault);
    setupCard(std::move(onTrial));
    column_->addStretch(1);
    applyTheme();
    applyMetrics();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

void IntroFeaturePage::setLogoHeight(int height) {
    // applyMetrics calls this on every resize, so an unchanged height must not build a new logo.
    if (height == logoHeight_) {
        return;
    }
    logoHeight_ = height;
    // The word-mark is drawn at the height it is made with.
    auto *logo = new components::branding::LirvaFullLogo(height, Qt::AlignCenter, this);
    logo->setObjectName(QStringLiteral("intro_lirva_logo"));
    // replaceWidget puts the new logo at the old one's position, between the stretch and the card.
    // It has to find the old widget still in the layout, so that widget is deleted only
    // afterwards.
    if (logo_ != nullptr) {
        // The layout hands back the old widget's item: ours to delete.
        delete column_->replaceWidget(logo_, logo);
        delete logo_;
    } else {
        column_->insertWidget(1, logo);
    }
    logo_ = logo;
}

void IntroFeaturePage::setupCard(std::function<void()> onTrial) {
    card_ = new components::onboarding::SurfaceCard(
        ui_, components::onboarding::SurfaceCard::Tone::raised, {}, this);
    card_->setObjectName(def_.key + QStringLiteral("_card"));
    card_->setMaximumWidth(IntroStyle::kCardMaxWidth);
    column_->addWidget(card_, 0, Qt::AlignHCenter);
    // A plain QBoxLayout, because applyMetrics switches its direction between stacked and side by
    // side.
    cardRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
    cardRow_->setSpacing(IntroStyle::kGap);
    card_->body()->addLayout(cardRow_);
    artwork_ = new components::onboarding::FeatureArtwork(ui_, def_.tiles, def_.connector, card_);
    if (!def_.artworkKey.isEmpty()) {
        artwork_->setObjectName(def_.artworkKey);
    }
    // The artwork is announced with the page's title.
    artwork_->setAccessibleName(def_.title);
    cardRow_->addWidget(artwork_, 0, Qt::AlignCenter);
    // Creates copy_, so it must run before the copy is added to the row. The copy's stretch of 1
    // gives it the spare room, while the artwork has none.
    setupCopy(std::move(onTrial));
    cardRow_->addWidget(copy_, 1);
}

void IntroFeaturePage::setupCopy(std::function<void()> onTrial) {
    copy_ = new QWidget(card_);
    copy_->setMaximumWidth(IntroStyle::kCopyMaxWidth);
    copyLayout_ = ui::marginlessColumn(copy_, IntroStyle::kCopyGap);
    bar_ = new components::onboarding::AccentBar(
        def_.accent, QSize(IntroStyle::kAccentBarWidth, IntroStyle::kAccentBarHeight), copy_);
    copyLayout_->addWidget(bar_);
    title_ = new IntroTitle(ui_, def_.title, copy_);
    title_->setObjectName(QStringLiteral("intro_title_") + def_.title);
    copyLayout_->addWidget(title_);
    text_ = new QLabel(def_.text, copy_);
    text_->setWordWrap(true);
    copyLayout_->addWidget(text_);
    // Without a tagline both its pointers stay null, and applyMetrics and applyTheme test for
    // that.
    if (def_.tagline) {
        tagline_ = new QWidget(copy_);
        auto *row = ui::marginlessRow(tagline_, IntroStyle::kIconGap);
        row->addWidget(new components::LirvaIcon(components::Glyph::check,
                                                 IntroStyle::kTaglineGlyph,
                                                 ui::theme::UiKitRolesD::accentGreen(), tagline_));
        taglineText_ = new QLabel(*def_.tagline, tagline_);
        row->addWidget(taglineText_);
        copyLayout_->addWidget(tagline_);
    }
    // The note and its button are made only as a pair. applyMetrics relies on this when it tests
    // recoveryText_ alone before it aligns trial_.
    if (def_.recoveryText && def_.recoveryButton) {
        recoveryText_ = new QLabel(*def_.recoveryText, copy_);
        recoveryText_->setObjectName(QStringLiteral("intro_apple_music_error"));
        recoveryText_->setWordWrap(true);
        copyLayout_->addWidget(recoveryText_);
        trial_ = new ActionButton(ui_, *def_.recoveryButton, ActionButton::Variant::tonal,
                                  ActionButton::Size::small, copy_);
        trial_->setObjectName(QStringLiteral("intro_apple_music_trial_button"));
        trial_->setGlyph(components::Glyph::gift);
        // The handler is moved from the constructor down to this button. On a page without the
        // recovery pair it is dropped unused.
        trial_->setHandler(std::move(onTrial));
        copyLayout_->addWidget(trial_);
    }
}

void IntroFeaturePage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The wide layout aligns the copy to a side taken from the layout direction, so a switch of
    // direction needs a new pass.
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyMetrics();
    }
}

void IntroFeaturePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyMetrics();
}

void IntroFeaturePage::applyMetrics() {
    wide_ = width() >= IntroStyle::kWideFrom;
    // Height wins over width for the logo and the artwork: a page both wide and short gets the
    // short sizes, yet still places the copy beside the artwork.
    short_ = height() < IntroStyle::kShortBelow;
    const int margin = short_ ? IntroStyle::kCompactMargin : IntroStyle::kMargin;
    // Restores even margins on every pass. Otherwise the side margins from an earlier
    // fitColumnToCard would remain after the page became wide.
    column_->setContentsMargins(margin, margin, margin, margin);
    column_->setSpacing(short_ ? IntroStyle::kCompactGap : IntroStyle::kGap);
    setLogoHeight(short_  ? IntroStyle::kLogoShort
                  : wide_ ? IntroStyle::kLogoWide
                          : IntroStyle::kLogoDefault);
    artwork_->setEdge(short_  ? IntroStyle::kArtworkShort
                      : wide_ ? IntroStyle::kArtworkWide
                              : IntroStyle::kArtworkDefault);
    card_->setCompact(short_ || !wide_);
    cardRow_->setDirection(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the artwork the copy starts at the reading edge; under it, it
    // is centred.
    const Qt::Alignment alignment =
        wide_ ? components::leadingAlignment(layoutDirection()) : Qt::Alignment(Qt::AlignHCenter);
    // This aligns the copy's block within the card, while the lines below align the parts inside
    // the block.
    cardRow_->setAlignment(copy_, wide_ ? Qt::AlignVCenter : Qt::AlignHCenter);
    copyLayout_->setAlignment(bar_, alignment);
    title_->setCentred(!wide_);
    text_->setAlignment(alignment);
    if (tagline_ != nullptr) {
        copyLayout_->setAlignment(tagline_, alignment);
    }
    if (recoveryText_ != nullptr) {
        recoveryText_->setAlignment(alignment);
        copyLayout_->setAlignment(trial_, alignment);
    }
    // Must come before the fit below, which measures the card's size hint and so needs the fonts
    // for the current layout.
    applyTheme();
    if (!wide_) {
        fitColumnToCard(margin);
    }
}

void IntroFeaturePage::fitColumnToCard(int margin) {
    // Stacked, the card stands centred at the width it asks for, but the
    // column works out the height of wrapped text for the whole width it
    // has: with room to spare, long copy (a language with long words) would
    // be given fewer lines than it takes and its last line cut. Side margins
    // that leave the column just the card's width make the two agree.
    const int room = width() - 2 * margin;
    // A card that asks for more than the room is held to the room, and then both side margins
    // equal the plain margin.
    const int cardWidth = std::min(card_->sizeHint().width(), room);
    const int side = margin + std::max(0, room - cardWidth) / 2;
    // The right margin is what remains, so an odd pixel goes there and the column is exactly as
    // wide as the card. With a width of 500, a margin of 20 and a card of 401, the room is 460,
    // the left side 20 + 59 / 2 = 49 and the right 50.
    column_->setContentsMargins(side, margin, width() - side - cardWidth, margin);
}

void IntroFeaturePage::applyTheme() {
    const auto &theme = ui_.theme.theme();
    // Uses wide_ as the last applyMetrics left it, so a theme change keeps the title font that
    // suits the current layout.
    title_->setTitleFont(IntroStyle::titleFont(theme, !wide_), theme.colors.onSurface);
    text_->setFont(IntroStyle::bodyFont(theme));
    introSetColor(text_, theme.colors.onSurfaceVariant);
    if (taglineText_ != nullptr) {
        taglineText_->setFont(IntroStyle::taglineFont(theme));
        introSetColor(taglineText_, theme.colors.onSurface);
    }
    if (recoveryText_ != nullptr) {
        recoveryText_->setFont(IntroStyle::noteFont(theme));
        introSetColor(recoveryText_, theme.colors.error);
    }
}

} // namespace lirva::app::screens::intro
