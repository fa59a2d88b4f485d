#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::screens::unknown {

// The not-found page: shown for the "unknown" route, for every URI no route
// matches, and for routes whose screens are not built yet.
class UnknownPage final : public QWidget {
    Q_OBJECT
public:
    // `currentUri` is the router's current route as text; `onBack` leaves
    // the page (to home).
    UnknownPage(QString currentUri, std::function<void()> onBack, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;

private:
    void setupAppBar(const QString &currentUri);
    void setupContent();

    QLabel *m_title = nullptr;
    std::function<void()> m_onBack;
};

} // namespace lirva::app::screens::unknown
