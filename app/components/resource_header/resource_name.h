#pragma once

#include "app/apple/common/resource_values.h"
#include "app/ui/ui_context.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::components::resource_header {

// The resource's title in the header's toolbar. Over the expanded header it
// is white on a soft shadow, up to two lines; once the header starts to
// collapse it keeps to one line, and from halfway it takes the surface's
// text colour without shadow. In the wide layout it fades in only as the
// header collapses (`setFadeWithCollapse`).
class ResourceName final : public QWidget {
    Q_OBJECT

public:
    ResourceName(ui::UiContext ui, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setArtwork(std::optional<apple::Artwork> artwork);
    // The glass progress of the header (0 expanded, 1 collapsed).
    void setProgress(double progress);
    void setFadeOpacity(double opacity);

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool collapsed() const;
    [[nodiscard]] int maximumLines() const { return m_progress > 0 ? 1 : 2; }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] double fadeOpacity() const { return m_opacity; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    // A long press copies the title.
    void copyRequested(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QFont titleFont() const;

    ui::UiContext m_ui;
    QString m_text;
    std::optional<apple::Artwork> m_artwork;
    double m_progress = 0;
    double m_opacity = 1;
    qint64 m_pressedAt = -1;
};

} // namespace lirva::app::components::resource_header
