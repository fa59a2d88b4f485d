#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>

#include <vector>

namespace lirva::router {

class BaseRouterDelegate;

// Shows a delegate's page stack: one widget per page, built when the page
// first appears, destroyed when it leaves the stack; the top page is shown.
class RouterView final : public QStackedWidget {
    Q_OBJECT
public:
    explicit RouterView(BaseRouterDelegate &delegate, QWidget *parent = nullptr);

    // The page keys in stack order, as last shown.
    [[nodiscard]] QStringList pageKeys() const;
    [[nodiscard]] QWidget *topPage() const { return currentWidget(); }

signals:
    // A page is about to leave the stack (a pop, a replace), while it is
    // still whole and, when it was the top page, still shown: the last
    // moment to take its picture for a transition.
    void pageLeaving(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shown {
        QString key;
        QPointer<QWidget> widget;
        // What had the keyboard on the page when another covered it, with
        // its name, spoken name and kind, to find it again where the page made
        // it anew.
        QPointer<QWidget> focus;
        QString focusName;
        QString focusLabel;
        QString focusClass;
    };

    void sync();
    // Gives the keyboard back to what had it on the page; false when
    // nothing of it is there (yet).
    bool restoreFocus(const Shown &shown) const;
    void retryRestore(QPointer<QWidget> page, int tries);
    // Follows the control beside the pages a page was opened from while it
    // has the keyboard: when it hides with the opening (the mini player's
    // Up next under now playing), the opened page takes the keyboard.
    void watchOpener(QWidget *opener, QWidget *page);
    void stopWatchingOpener();

    QPointer<BaseRouterDelegate> m_delegate;
    std::vector<Shown> m_shown;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_openedPage;
};

} // namespace lirva::router
