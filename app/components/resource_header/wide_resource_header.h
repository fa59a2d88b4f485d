#pragma once

#include "app/apple/common/resource_values.h"
#include "app/ui/ui_context.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace lirva::app::components::images {
class MusicImage;
class ImageLoader;
} // namespace lirva::app::components::images

namespace lirva::app::components::resource_header {

// The text column of the wide header: the title (white, bold, two lines at
// most), the description filling what is left, then the actions (at most
// 620 pixels wide). Pages add their views to `description` and `actions`.
class WideResourceHeaderContent final : public QWidget {
    Q_OBJECT

public:
    WideResourceHeaderContent(ui::UiContext ui, const QString &titleKey, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QVBoxLayout *description() const { return m_description; }
    [[nodiscard]] QWidget *actions() const { return m_actions; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();
    void applyDirection();

    ui::UiContext m_ui;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_description = nullptr;
    QWidget *m_actions = nullptr;
};

// The expanded header of wide windows: near-black ground under a blurred
// copy of the artwork and a diagonal tint of its colour; the artwork in a
// rounded box at the leading side and the text column beside it, within
// 1,240 pixels, centred.
class WideResourceHeader final : public QWidget {
    Q_OBJECT

public:
    // `artworkBoxKey` names the artwork box.
    WideResourceHeader(ui::UiContext ui, const QString &artworkBoxKey, QWidget *parent = nullptr);

    void setArtwork(std::optional<QString> urlTemplate, std::optional<apple::Artwork> artwork);
    // Takes `content` over.
    void setContent(QWidget *content);
    void setLoader(images::ImageLoader *loader);

    [[nodiscard]] int artworkEdge() const;
    [[nodiscard]] QWidget *artworkBox() const;
    [[nodiscard]] QColor tint() const;
    [[nodiscard]] bool hasAmbient() const { return !m_ambient.isNull(); }
    // The blurred copy of the artwork behind everything (null until the
    // artwork has loaded).
    [[nodiscard]] const QImage &ambient() const { return m_ambient; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();
    void makeAmbient();

    ui::UiContext m_ui;
    std::optional<QString> m_url;
    std::optional<apple::Artwork> m_artwork;
    QWidget *m_box = nullptr;
    images::MusicImage *m_image = nullptr;
    QWidget *m_content = nullptr;
    QImage m_ambient;
    // The edge of the picture m_ambient was made from, counted up to
    // ambientDetailEdge.
    int m_ambientSourceEdge = 0;
};

} // namespace lirva::app::components::resource_header
