#pragma once

#include <QtCore/QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace lirva::app::components::song {

// The rows of a song list a search leaves: a proxy over the list's model that
// keeps the rows it is told, in the model's order, and maps the view's rows
// to the model's. The list's own news (ratings, the playing mark) passes
// through; only a new set of shown rows filters again.
class SongListFilter final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SongListFilter(QObject *parent = nullptr);
    ~SongListFilter() override;

    // Keeps only the model's rows in `rows` (any order, repeats ignored);
    // none keeps every row.
    void setShownRows(std::optional<std::vector<int>> rows);
    [[nodiscard]] bool filters() const { return shown_.has_value(); }

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                        const QModelIndex &sourceParent) const override;

private:
    // Indexed by the model's row; rows past its end are hidden.
    std::optional<std::vector<bool>> shown_;
};

} // namespace lirva::app::components::song
