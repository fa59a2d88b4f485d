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

private:
    void sync();

    QPointer<BaseRouterDelegate> m_delegate;
    struct Shown {
        QString key;
        QPointer<QWidget> widget;
    };
    std::vector<Shown> m_shown;
};

} // namespace lirva::router
