#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <QtCore/QUrl>

#include <optional>

namespace lirva::app::components {

class LirvaIcon;

// The options of an icon button, after its glyph and label.
struct IconButtonOptions {
    AppleInteractiveSurface::Handler action{};
    // Default: on-surface at 72 %.
    std::optional<QColor> color{};
    // The view key (objectName).
    QString key{};
    // The button sits on a dark picture: its glyph is light and its shadow
    // white, until it is told the picture is covered (setOverDarkPicture).
    bool onDark = false;
    // Close the current route after the tap actions.
    bool popAfterAction = false;
    bool showShadow = true;
    bool showTooltip = true;
    int size = 24;
};

// What a tap may need beyond the button: tap feedback, closing the current
// route and the diagnostic copy of a long press. The app wires these to its
// services; by default they do nothing.
struct IconButtonHooks {
    std::function<void()> tapFeedback;
    std::function<void()> closeRoute;
    std::function<void()> copyDiagnostics;
    // The home page; the web address of an artist search; the listening filters.
    std::function<void()> openHome;
    std::function<void(const QUrl &)> openUrl;
    std::function<void(QWidget *from)> openFilter;

    static IconButtonHooks &shared();
};

// The kit's round 44 × 44 icon button, base of every named icon button.
class BaseIconButton : public AppleInteractiveSurface {
    Q_OBJECT

public:
    BaseIconButton(ui::UiContext ui, Glyph icon, const QString &semanticLabel,
                   IconButtonOptions options = {}, QWidget *parent = nullptr);

    [[nodiscard]] Glyph icon() const { return icon_; }
    [[nodiscard]] const IconButtonOptions &options() const { return options_; }
    [[nodiscard]] LirvaIcon *glyphView() const { return glyph_; }
    void setGlyphColor(const QColor &color);
    // Back to the kit's own glyph colour (light over a dark picture).
    void clearGlyphColor();
    // The button sits over a dark picture right now (a resource header still
    // expanded over its artwork): the glyph is drawn light in either theme.
    // A button marked `onDark` whose ground turns light (the header's glass
    // once collapsed) is told so again.
    void setOverDarkPicture(bool over);
    [[nodiscard]] bool overDarkPicture() const { return overDarkPicture_; }
    // The service behind the button is missing: the button is disabled, its
    // glyph in the theme's disabled colour, and `reason` (a sentence in the
    // user's language) is its tooltip and accessible description. A tap
    // does nothing then.
    void setUnavailable(const QString &reason);
    [[nodiscard]] bool isUnavailable() const { return !unavailableReason_.isEmpty(); }

protected:
    // Subclasses install their own behaviour here.
    void setExtraTapAction(Handler action) { extraTap_ = std::move(action); }
    void setDoubleTapAction(Handler action);

private:
    void applyTheme();
    void runTapSequence();

    Glyph icon_;
    IconButtonOptions options_;
    LirvaIcon *glyph_ = nullptr;
    Handler extraTap_;
    Handler doubleTap_;
    QString unavailableReason_;
    bool overDarkPicture_ = false;
};

// An icon button without a shadow, as toolbars and control rows show it:
// `size` is its glyph's edge, `color` the glyph's (the kit's own when none).
[[nodiscard]] BaseIconButton *plainIconButton(ui::UiContext ui, Glyph glyph, const QString &label,
                                              const QString &key,
                                              AppleInteractiveSurface::Handler action, int size,
                                              QWidget *parent,
                                              std::optional<QColor> color = std::nullopt);

} // namespace lirva::app::components
