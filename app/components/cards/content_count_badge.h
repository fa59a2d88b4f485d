#pragma once

#include <QtWidgets/QWidget>

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::cards {

// A count in a pill: label small, bold, centred, in onSurfaceVariant on
// onSurface at 6.5 %; at least 20 pixels wide.
class ContentCountBadge : public QWidget {
    Q_OBJECT

public:
    ContentCountBadge(const ui::theme::CustomTheme &theme, qint64 count, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont badgeFont() const;

    const ui::theme::CustomTheme &m_theme;
    QString m_text;
};

} // namespace lirva::app::components::cards
