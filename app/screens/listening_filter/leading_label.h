#pragma once

#include <QtWidgets/QLabel>

namespace lirva::app::screens::listening_filter {

// A label whose text starts at the layout's leading edge in any language:
// QLabel places plain text by the text's own direction, so an English
// genre name would sit on the left of a right-to-left screen.
class LeadingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit LeadingLabel(const QString &text = {}, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyDirection();
};

} // namespace lirva::app::screens::listening_filter
