#pragma once

namespace lirva::app::screens::relationships {

// The metrics of the relationships pages: the intro, the cards, the friend
// library and the invitation dialogs.
struct RelationshipsStyle {
    // The page's column: at most this wide, centred, with this margin.
    int columnMaxWidth = 780;
    int pageMargin = 16;
    int introGap = 16;
    int panelGap = 16;
    int cardGap = 8;
    int errorGap = 8;
    int progressBarHeight = 2;
    // The intro: its badge, the width from which the actions share the
    // title's row, the gaps.
    int introBadge = 52;
    int introActionsInRowFrom = 680;
    int introRowGap = 16;
    int introStackGap = 12;
    int actionSpacing = 8;
    // A card: corner, padding, gap between its rows; its avatar.
    double cardRadius = 14;
    int cardPadding = 12;
    int cardRowGap = 8;
    int avatar = 40;
    int avatarGlyph = 22;
    int rowGlyph = 22;
    int deviceRowGap = 12;
    // Small progress marks: a busy button's and a busy card's.
    int buttonSpinner = 18;
    int cardSpinner = 20;
    // The friend library: a section's glyph and gaps, a row's glyph.
    int libraryGlyph = 18;
    int libraryHeaderGap = 6;
    int librarySectionGap = 12;
    int libraryRowGlyph = 18;
    // The chip of the device this computer controls.
    int chipGlyph = 16;
    int chipPaddingX = 10;
    int chipPaddingY = 4;
    double chipRadius = 12;
    // The invitation dialogs: outer margin, widths, the link's box.
    int dialogMargin = 16;
    int composerMaxWidth = 540;
    int linkMaxWidth = 560;
    int segmentHeight = 42;
    int noticeGap = 12;
    int linkBoxPadding = 12;
    double linkBoxRadius = 16;
    int linkNoteGap = 12;
};
inline constexpr RelationshipsStyle kRelationships{};

} // namespace lirva::app::screens::relationships
