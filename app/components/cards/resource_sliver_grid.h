#pragma once

#include "app/components/cards/resource_grid.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QAbstractScrollArea;

namespace lirva::app::components::cards {

class ResourceGridCells;

// The resource grid as one part of a longer scrolling page (a header above
// it, more below): it does not scroll by itself but is as tall as all its
// rows, laid out against the width it is given, with 8 pixels around it and
// between cells. Only the rows the enclosing scroll area shows (and one
// beyond each edge) have tiles. While the resources are none it shows
// `fallbackCount` playlist tiles with skeleton artwork, laid out like the
// data. A layout pass at an unchanged width keeps the tiles it has.
class ResourceSliverGrid final : public QWidget {
    Q_OBJECT

public:
    // `scopeName`: the tiles' key part (else the key, else "grid_" and the
    // grid's identity).
    ResourceSliverGrid(ResourceCardServices services, std::optional<GridResources> resources,
                       int fallbackCount, std::optional<QString> scopeName = std::nullopt,
                       const QString &key = {}, QWidget *parent = nullptr);
    ~ResourceSliverGrid() override;

    void setResources(std::optional<GridResources> resources);
    [[nodiscard]] const images::ResourceGridLayout &gridLayout() const;
    [[nodiscard]] int cellCount() const;
    [[nodiscard]] int liveCellCount() const;
    [[nodiscard]] QWidget *cellAt(int index) const;
    [[nodiscard]] QString scopeName() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void refreshCells();
    void watchSurroundings();

    std::unique_ptr<ResourceGridCells> m_cells;
    std::optional<QString> m_scopeName;
    QPointer<QWidget> m_context;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QMetaObject::Connection m_scrolling;
};

} // namespace lirva::app::components::cards
