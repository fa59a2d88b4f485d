#pragma once

// Where Tab stops in a window, for the keyboard walks of the screens' tests.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::test {

// The widgets Tab stops at in `window`, in order: from what the keyboard
// has (or the window's first stop) round until Tab comes back to the first
// stop, at most `bound` presses.
inline std::vector<QWidget *> tabStops(QWidget &window, int bound = 200) {
    QApplication::setActiveWindow(&window);
    std::vector<QWidget *> stops;
    QWidget *from = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
    for (int press = 0; press < bound; ++press) {
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        if (focus == nullptr || (!stops.empty() && focus == stops.front())) {
            break;
        }
        stops.push_back(focus);
        from = focus;
    }
    return stops;
}

// The stops among `stops` that are a bare scroll area, a stop with nothing
// of its own to read (a list is none: it reads out its rows), named by
// their class and key.
inline QStringList bareScrollAreaStops(const std::vector<QWidget *> &stops) {
    QStringList bare;
    for (const QWidget *stop : stops) {
        if (qobject_cast<const QAbstractScrollArea *>(stop) != nullptr &&
            qobject_cast<const QAbstractItemView *>(stop) == nullptr) {
            bare << QString::fromLatin1(stop->metaObject()->className()) + QLatin1Char(' ') +
                        stop->objectName();
        }
    }
    return bare;
}

} // namespace lirva::test
