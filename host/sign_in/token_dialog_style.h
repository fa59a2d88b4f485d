#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace lirva::host::sign_in {

// The look of the host's dialog: the application's palette and type, so
// that the dialog reads as part of the app that asked for it.
struct TokenDialogPalette {
    QColor window;
    QColor field;
    QColor fieldBorder;
    QColor focus;
    QColor text;
    QColor secondaryText;
    QColor accentFill;
    QColor onAccent;
    QColor tonalFill;
    QColor onTonal;
    QColor disabledFill;
    QColor disabledText;
    QColor error;
    QColor noticeFill;
    QColor noticeText;

    [[nodiscard]] static TokenDialogPalette of(bool dark);
};

// Sizes in logical pixels, on the app's 4/8 grid.
struct TokenDialogMetrics {
    static constexpr int kContentMaxWidth = 480;
    static constexpr int kMinimumWidth = 360;
    static constexpr int kOuterMargin = 32;
    static constexpr int kGap = 16;
    static constexpr int kLabelGap = 8;
    static constexpr int kFieldHeight = 44;
    static constexpr int kButtonHeight = 44;
    static constexpr int kButtonPadding = 20;
    static constexpr int kRadius = 12;
    static constexpr int kBadge = 48;
    static constexpr int kTitleSize = 22;
    static constexpr int kBodySize = 14;
    static constexpr int kLabelSize = 13;
    static constexpr int kChevron = 20;
    static constexpr int kChevronInset = 12;
};

// Inter at `pixelSize` and `weight`, with the app's fallbacks behind it.
[[nodiscard]] QFont tokenDialogFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace lirva::host::sign_in
