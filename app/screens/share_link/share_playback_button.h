#pragma once

#include "app/components/glyph.h"
#include "app/screens/share_link/share_playback_sheet.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace lirva::app::components {
class AppleInteractiveSurface;
}
namespace lirva::app::components::sheet {
class BottomSheet;
}

namespace lirva::app::screens::share_link {

class ShareElidedLabel;

// The glyph of the share button with its status dot: the glyph in the
// accent while a session exists, dimmed otherwise; only in a session a
// small ringed dot at the glyph's bottom end corner, whose opacity follows
// the pulse while it pulses.
class ShareStatusIcon final : public QWidget {
public:
    ShareStatusIcon(ui::UiContext ui, int glyphSize, QWidget *parent = nullptr);

    void set(components::Glyph glyph, bool active, std::optional<QColor> dotColor);
    void setGlyphSize(int glyphSize);
    // The dot's opacity now (1 when it does not pulse).
    void setDotOpacity(qreal opacity);

    [[nodiscard]] components::Glyph glyph() const { return glyph_; }
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] std::optional<QColor> dotColor() const { return dotColor_; }
    [[nodiscard]] qreal dotOpacity() const { return dotOpacity_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    int glyphSize_;
    components::Glyph glyph_ = components::Glyph::sensors;
    bool active_ = false;
    std::optional<QColor> dotColor_;
    qreal dotOpacity_ = 1;
};

struct SharePlaybackButtonOptions {
    // The session's name (or the invitation text) as a label beside the icon.
    bool showSessionLabel = false;
    // The smaller icon-button form.
    bool dense = false;
    // The dot pulses while the connection is busy.
    bool pulseWhileBusy = false;
    // The view key.
    QString key = QStringLiteral("share_playback_button");
};

// The player's way into shared listening. It shows whether this computer is
// in a shared session (an icon by role, a status dot in the connection's
// colour, pulsing while the connection is busy) and opens the share sheet.
// It also presents the bloc's errors, each distinct one once.
class SharePlaybackButton final : public QWidget {
    Q_OBJECT

public:
    SharePlaybackButton(ui::UiContext ui, std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                        SharePlaybackActions actions, SharePlaybackButtonOptions options,
                        QWidget *parent = nullptr);
    ~SharePlaybackButton() override;

    // What assistive technology and the tooltip say: the invitation text, or
    // the session's name and status.
    [[nodiscard]] QString description() const { return description_; }
    [[nodiscard]] bool isPulsing() const { return pulsing_; }
    [[nodiscard]] ShareStatusIcon *statusIcon() const { return icon_; }
    [[nodiscard]] QString label() const;
    // The open sheet, if any.
    [[nodiscard]] QWidget *openSheet() const;

    // Asks for the links and the history and opens the sheet.
    void showShareDialog();
    // Applies a state (the bloc's states arrive here).
    void render(const app::share_link::ShareLinkState &state);

private:
    void presentError(const app::share_link::ShareLinkState &state);
    void setPulsing(bool pulsing);
    void onPulseStep();
    void applyTheme();

    ui::UiContext ui_;
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc_;
    SharePlaybackActions actions_;
    SharePlaybackButtonOptions options_;
    components::AppleInteractiveSurface *surface_ = nullptr;
    ShareStatusIcon *icon_ = nullptr;
    ShareElidedLabel *label_ = nullptr;
    QString description_;
    bool inSession_ = false;
    std::optional<QString> lastError_;
    bool pulsing_ = false;
    ui::Motion pulse_;
    QPointer<components::sheet::BottomSheet> sheet_;
};

} // namespace lirva::app::screens::share_link
