#pragma once

namespace lirva::app::screens::relationship_invite {

// The metrics of the invitation screen.
struct RelationshipInviteStyle {
    // The label above the field and the field's link glyph.
    int labelGap = 7;
    int linkGlyph = 20;
    int linkGap = 10;
    // The check button under the field.
    int checkGap = 12;
    // The busy mark and the preview box under the field.
    int statusGap = 20;
    // The error notice, and the retry button under it.
    int errorGap = 16;
    int retryGap = 8;
    // The outlined button's height, and the room a filled button keeps
    // between its glyph and its label (and spare for rounding).
    int buttonHeight = 44;
    int buttonGlyphGap = 8;
    int buttonSpare = 2;
    // The preview box: its padding, the gap between its lines, its corner.
    int previewPadding = 16;
    int previewGap = 8;
    int previewActionGap = 14;
    double previewRadius = 18;
    // The close button over the panel's top trailing corner.
    int closeInset = 12;
};
inline constexpr RelationshipInviteStyle kRelationshipInvite{};

} // namespace lirva::app::screens::relationship_invite
