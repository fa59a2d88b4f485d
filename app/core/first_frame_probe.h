#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace lirva::app::core {

// A measuring aid for start-up benchmarks, inert unless the environment
// variable LIRVA_FIRST_FRAME_PROBE names a view key ("homePage"): the first
// time a view with that key is painted, the process writes
// "first-frame <key>" and "peak-rss-kb <n>" to its standard output and
// quits. A paint of anything inside that view counts. Nothing else changes.
class FirstFrameProbe final : public QObject {
public:
    static constexpr auto kVariable = "LIRVA_FIRST_FRAME_PROBE";

    // Installs the probe on the application when the variable is set.
    static void installFromEnvironment();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameProbe(QString key, QObject *parent);
    [[nodiscard]] bool paintsInside(const QWidget *widget) const;

    QString key_;
    bool seen_ = false;
};

} // namespace lirva::app::core
