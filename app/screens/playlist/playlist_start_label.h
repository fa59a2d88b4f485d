#pragma once

#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::playlist {

// A label whose text starts where the page reads from. A plain label aligns
// by its own text's direction, so a Latin name would stay on the left of a
// right-to-left page; this one follows the layout direction, also when it
// changes, until it is given an alignment of its own.
class PlaylistStartLabel final : public QLabel {
public:
    explicit PlaylistStartLabel(const QString &text = {}, QWidget *parent = nullptr,
                                Qt::Alignment vertical = Qt::AlignVCenter)
        : QLabel(text, parent), m_vertical(vertical) {
        alignToStart();
    }

    // A label of the author's pages: `text` in `font` and `color`, named
    // `key` for the view tree.
    [[nodiscard]] static QLabel *styled(const QString &text, const QFont &font, const QColor &color,
                                        QWidget *parent, const QString &key = {}) {
        auto *label = new PlaylistStartLabel(text, parent);
        label->setObjectName(key);
        label->setFont(font);
        ui::setTextColor(*label, color);
        return label;
    }

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LayoutDirectionChange) {
            alignToStart();
        }
        QLabel::changeEvent(event);
    }

private:
    void alignToStart() {
        // An alignment given since (centred, say) is kept.
        if (m_started && !alignment().testFlag(Qt::AlignAbsolute)) {
            return;
        }
        m_started = true;
        setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                     m_vertical);
    }

    Qt::Alignment m_vertical;
    bool m_started = false;
};

} // namespace lirva::app::screens::playlist
