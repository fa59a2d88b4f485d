#pragma once

namespace lirva::app::screens::owner_devices {

// The metrics of the owner devices screen, on the 4/8 grid.
struct OwnerDevicesStyle {
    // The column: at most this wide, centred, with this margin around it.
    int maxWidth = 780;
    int pagePadding = 16;
    // Between the blocks: after the intro and the panels, and before the
    // progress bar and the error notice.
    int blockGap = 16;
    int smallGap = 8;
    // The intro: its devices tile, the gap to the texts.
    int introTile = 48;
    int introGlyph = 26;
    double introTileRadius = 14;
    int introGap = 12;
    // The card of devices: its corners; a row's padding and gaps.
    double cardRadius = 16;
    int rowPaddingX = 16;
    int rowPaddingY = 12;
    int rowGap = 12;
    int rowLineGap = 2;
    // The divider between rows starts after the leading tile.
    int dividerIndent = 76;
    int dividerHeight = 1;
    // A row's platform tile.
    int deviceTile = 48;
    int deviceGlyph = 24;
    double deviceTileRadius = 12;
    // The status dot before the availability.
    int statusDot = 8;
    int statusGap = 6;
    // The trailing check mark and the revoke button.
    int trailingGlyph = 24;
    // A selected row: the primary container at this opacity.
    double selectedTint = 0.38;
    // The thin bar under a list that refreshes.
    int refreshBarHeight = 2;
    // The activity indicator of the first load and of the sign-in button.
    int loadingIndicator = 32;
    int signInIndicator = 18;
    // The details dialog: its width and the report's area.
    int dialogWidth = 520;
    int reportHeight = 280;
    // While the page is on screen the list is loaded again in the
    // background this often: what another device plays reaches this
    // computer only through the list (as on the share-links page).
    int songRefreshMs = 15'000;
};
inline constexpr OwnerDevicesStyle kOwnerDevices{};

} // namespace lirva::app::screens::owner_devices
