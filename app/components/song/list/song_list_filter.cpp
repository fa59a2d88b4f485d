#include "app/components/song/list/song_list_filter.h"

namespace lirva::app::components::song {

SongListFilter::SongListFilter(QObject *parent) : QSortFilterProxyModel(parent) {
    // A rating or a playing mark never hides a row: only `setShownRows` does,
    // so a change over ten thousand rows does not filter them all again.
    setDynamicSortFilter(false);
}

SongListFilter::~SongListFilter() = default;

void SongListFilter::setShownRows(std::optional<std::vector<int>> rows) {
    std::optional<std::vector<bool>> shown;
    if (rows) {
        int size = sourceModel() != nullptr ? sourceModel()->rowCount() : 0;
        shown.emplace(static_cast<std::size_t>(std::max(0, size)), false);
        for (const int row : *rows) {
            if (row >= 0 && row < size) {
                (*shown)[static_cast<std::size_t>(row)] = true;
            }
        }
    }
    if (shown == shown_) {
        return;
    }
    shown_ = std::move(shown);
    invalidateRowsFilter();
}

bool SongListFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (sourceParent.isValid()) {
        return false;
    }
    if (!shown_) {
        return true;
    }
    return sourceRow >= 0 && static_cast<std::size_t>(sourceRow) < shown_->size() &&
           (*shown_)[static_cast<std::size_t>(sourceRow)];
}

} // namespace lirva::app::components::song
