#pragma once

#include "app/services/settings/appearance.h"
#include "app/ui/theme/color_scheme.h"
#include "app/ui/theme/text_theme.h"

#include <QtCore/QString>
#include <QtGui/QPalette>

namespace lirva::app::ui::theme {

using services::settings::Brightness;
using services::settings::ThemeMode;

// One of the app's two themes: the colour roles, the type scale and the few
// derived colours views need. Built once per brightness.
struct AppTheme {
    Brightness brightness = Brightness::light;
    ColorScheme colors;
    TextTheme text;
    // The window, page and app-bar background.
    QColor scaffoldBackground;
    QColor divider;
    // De-emphasised text: subtitles, release dates, the glyphs of a field.
    QColor hint;
    // Greyed-out text (a song that cannot play), still readable.
    QColor disabled;
    // The tones the kit's parts fade their text to, each made just strong
    // enough to read (4.5:1) on the surfaces it is drawn on, and the marks
    // that must stand out (3:1).
    QColor placeholder;  // the hint inside an empty text field
    QColor sectionLabel; // the small upper-case headings
    QColor idleLabel;    // unselected segments and tabs
    // Segments and tabs that cannot be chosen: plainly fainter than idle
    // ones (an inactive control has no contrast to reach), still legible.
    QColor disabledLabel;
    QColor primaryText; // the brand colour as text on a light tint
    QColor focusRing;   // the ring of a control that has the keyboard focus
    QColor switchTrack; // the track of a switch that is off
    QColor scrollThumb; // the overlay scroll bar's thumb
    // Raised containers of the scheme's own tones.
    QColor snackBar;        // the floating message bar
    QColor groupedCard;     // a grouped settings card: violet-tinted grouped ground
    QColor destructivePane; // the swipe actions that unfollow and dislike
    // Text and marks laid over artwork, and the veil that keeps them
    // legible. A picture does not follow the theme, so both themes hold
    // the same tones: light text over a dark veil thick enough that the
    // text reads (4.5:1) even where the picture is white.
    QColor onArtwork;      // titles, names and glyphs over a picture
    QColor onArtworkMuted; // the quieter lines over a picture: notes, labels
    QColor artworkScrim;   // the veil under a label on a picture, and its stand-in colour
    // The first family of every text style; the fallbacks follow it.
    QString fontFamily;

    [[nodiscard]] static const AppTheme &light();
    [[nodiscard]] static const AppTheme &dark();
    [[nodiscard]] static const AppTheme &of(Brightness brightness);

    // The same colours as a Qt palette, for the stock widgets inside views.
    [[nodiscard]] QPalette palette() const;
    [[nodiscard]] QFont font(const TextStyle &style) const { return style.font(fontFamily); }
    [[nodiscard]] bool isDark() const { return brightness == Brightness::dark; }
    // The accent `color` as a glyph or text over `background`: itself when
    // it reads there (3:1 for a glyph, 4.5:1 for text), else a deeper tone.
    [[nodiscard]] static QColor accentOn(const QColor &color, const QColor &background,
                                         bool text = false);
};

// The family the app draws its text in: Inter when installed, else Noto Sans.
[[nodiscard]] QString appFontFamily();
// Whether the app's own typeface (Inter) is installed; without it every
// text falls back to Noto Sans.
[[nodiscard]] bool appFontInstalled();

} // namespace lirva::app::ui::theme
