#pragma once

#include <QtWidgets/QLabel>

namespace lirva::app::components::cards {

// One line of card text that shrinks to the space it gets: the text is
// elided at the end (the start in right-to-left layouts) and assistive
// technology still reads the whole text.
class CardTextLine : public QLabel {
    Q_OBJECT

public:
    CardTextLine(const QString &text, const QFont &font, const QColor &color,
                 QWidget *parent = nullptr);

    void setFullText(const QString &text);
    [[nodiscard]] const QString &fullText() const { return m_fullText; }
    [[nodiscard]] bool isElided() const { return text() != m_fullText; }
    void setTextColor(const QColor &color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshElision();
    void refreshAlignment();

    QString m_fullText;
};

} // namespace lirva::app::components::cards
