#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::discovery {

// What one row of a discovery list shows: square artwork, three lines of
// text and, when tappable, a trailing chevron.
struct DiscoveryRowContent {
    QString key;
    QString title;
    QString subtitle;
    QString third;
    // At the end of the third line (a song count).
    QString trailing;
    std::optional<QString> artworkUrl;
    QString semanticLabel;
    bool chevron = true;
    // None: the row takes no tap.
    std::function<void()> onTap;
};

// One row: a tappable surface (rounded, at least 72 high) with a divider
// below.
[[nodiscard]] QWidget *makeDiscoveryRow(ui::UiContext ui, const DiscoveryRowContent &content,
                                        components::images::ImageLoader *loader, QWidget *parent);

// A vertical list whose rows are made as they come near the view: the first
// batch at once, the next whenever the list is scrolled near its end. Or a
// fixed number of row skeletons.
class DiscoveryList final : public QScrollArea {
    Q_OBJECT

public:
    using RowFactory = std::function<QWidget *(int index, QWidget *parent)>;

    DiscoveryList(ui::UiContext ui, const QString &key, QWidget *parent = nullptr);

    void showRows(int count, RowFactory factory);
    void showSkeletons(int count);
    [[nodiscard]] int rowCount() const { return m_count; }
    [[nodiscard]] int madeRows() const { return m_made; }
    [[nodiscard]] bool showsSkeletons() const { return m_skeletons; }
    void jumpToTop();

private:
    void clear();
    void makeMore();

    ui::UiContext m_ui;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    RowFactory m_factory;
    int m_count = 0;
    int m_made = 0;
    bool m_skeletons = false;
};

} // namespace lirva::app::screens::discovery
