#pragma once

namespace lirva::app::screens::share_link {

// The metrics of the share-links tabs: the invitation cards, the past
// connections and the parts of the session tab.
struct ShareTabsStyle {
    // A card: corner, padding, gap between its rows; the border of the
    // active invitation and of the others.
    double cardRadius = 14;
    int cardPadding = 12;
    int cardGap = 10;
    int activeBorder = 2;
    int idleBorder = 1;
    // The header's mode tile.
    int modeTile = 36;
    int modeGlyph = 20;
    double modeTileRadius = 10;
    // A badge at the header's end.
    int badgePaddingX = 8;
    int badgePaddingY = 2;
    double badgeRadius = 10;
    // A small icon action: its glyph and the smallest square it fills.
    int iconActionGlyph = 18;
    int iconAction = 32;
    // An action row narrower than this stacks the primary button above the
    // icon actions.
    int compactActionsBelow = 480;
    // Text buttons of the card.
    int textButtonGlyph = 18;
    int textButtonGap = 6;
    int textButtonPaddingX = 8;
    int textButtonHeight = 32;
    // The thin bar while the list loads.
    int loadingBarHeight = 2;
    // The empty state's box.
    int emptyPadding = 20;
    int emptyGap = 6;
    int emptyGlyph = 32;
    int emptySheetGlyph = 56;
    // A past connection: the role badge, the pills, the action area.
    int roleBadge = 40;
    int roleGlyph = 22;
    double roleBadgeRadius = 10;
    int pillGlyph = 14;
    int pillPaddingX = 10;
    int pillPaddingY = 4;
    int pillGap = 6;
    double pillRadius = 12;
    int pillDot = 6;
    int metaGlyph = 14;
    int actionHeight = 42;
    int actionGlyph = 18;
    int actionGap = 8;
    int actionPaddingX = 16;
    double actionRadius = 10;
    // Tints, as opacities of their base colour.
    double activityTint = 0.11;
    double infoTint = 0.10;
    double buttonTint = 0.10;
    double disabledContent = 0.30;
    double softDisabledContent = 0.32;
    double disabledGround = 0.06;
    // The history sheet: share of the window's height.
    double historySheetFraction = 0.85;
    // The sign-in and create cards put the button beside the text from this
    // width on.
    int sideBySideFrom = 520;
    int promoBadge = 44;
    int promoGlyph = 22;
    int segmentedHeight = 42;
    int buttonSpinner = 16;
    // An info tile's glyph.
    int infoGlyph = 20;
};
inline constexpr ShareTabsStyle kShareTabs{};

} // namespace lirva::app::screens::share_link
