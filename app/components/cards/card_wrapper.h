#pragma once

#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::cards {

// A list row: an 8-pixel gap, the leading view, 4 pixels, the content view
// (taking the rest) and, when given, 4 pixels and the trailing views.
// Mirrors in right-to-left layouts (Qt's box layout does).
class CardWrapper : public QWidget {
    Q_OBJECT

public:
    CardWrapper(QWidget *leading, QWidget *content, std::vector<QWidget *> trailing = {},
                QWidget *parent = nullptr);
};

// The child above an 8-pixel divider drawn as a 0.5-pixel line in the
// theme's onSurface at 8 %.
class CardWrapperWithDivider : public QWidget {
    Q_OBJECT

public:
    CardWrapperWithDivider(const ui::theme::CustomTheme &theme, QWidget *child,
                           QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &m_theme;
};

// A box of a fixed height that takes the rest of the row, holding lines in
// a column aligned to the start.
class CardDescriptionWrapper : public QWidget {
    Q_OBJECT

public:
    CardDescriptionWrapper(std::vector<QWidget *> lines, qreal height, QWidget *parent = nullptr);
};

} // namespace lirva::app::components::cards
