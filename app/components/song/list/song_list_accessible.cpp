/*
 * Describes a list view painted by `SongRowDelegate` to screen readers as a list with one child
 * per row, plus the viewport when a footer shows. Qt asks the factory for a view's interface, and
 * the factory declines views without that delegate. The list interface makes row interfaces on
 * demand, registers them with `QAccessible` and replaces those whose row has gone or moved. A row
 * copies nothing: its texts come from the model, its place and focus from the view, and its
 * actions from the delegate.
 */
#include "app/components/song/list/song_list_accessible.h"

#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/l10n/custom_localization.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QListView>

#include <map>

namespace lirva::app::components::song {
namespace {

using RowCommand = SongRowDelegate::RowCommand;

// Action names a screen reader calls; the labels are the row's own texts.
QString songRowActionName(RowCommand command) {
    // `doAction` finds a command again by comparing these strings, so each command needs a name of
    // its own.
    switch (command) {
    case RowCommand::play:
        return QStringLiteral("Play");
    case RowCommand::playAndOpen:
        return QStringLiteral("Open Now Playing");
    case RowCommand::like:
        return QStringLiteral("Love");
    case RowCommand::follow:
        return QStringLiteral("Follow");
    case RowCommand::unfollow:
        return QStringLiteral("Unfollow");
    case RowCommand::dislike:
        return QStringLiteral("Dislike");
    case RowCommand::openArtist:
        return QStringLiteral("Open artist");
    }
    return {};
}

// Null for a null view or one with another delegate; callers rely on this to tell song lists from
// other views.
SongRowDelegate *songRowDelegateOf(const QListView *view) {
    return view != nullptr ? qobject_cast<SongRowDelegate *>(view->itemDelegate()) : nullptr;
}

// One row. It has no object of its own: it follows its model index, and is
// invalid once the row is gone.
class SongRowAccessible final
    : public QAccessibleInterface
    , public QAccessibleActionInterface {
public:
    SongRowAccessible(QListView *view, const QModelIndex &index) : view_(view), index_(index) {}

    [[nodiscard]] int row() const { return index_.isValid() ? index_.row() : -1; }

    bool isValid() const override { return view_ && index_.isValid(); }
    // Without an object the row cannot be looked up through one, only through the list's `child`
    // or its registered id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override {
        // Looked up on each call rather than stored, because the list's interface can be deleted
        // and made again.
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        if (t == QAccessible::Name) {
            const QString text = index_.data(Qt::AccessibleTextRole).toString();
            // The display text stands in for a model that gives no accessible text.
            return text.isEmpty() ? index_.data(Qt::DisplayRole).toString() : text;
        }
        if (t == QAccessible::Description) {
            return ratingText();
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = view_->visualRect(index_);
        // `visualRect` is in viewport coordinates, so the viewport does the mapping; the view
        // itself would be off by its frame.
        return {view_->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Keyboard focus belongs to the view, so the current row counts as focused only while the
        // view has it. The list's `focusChild` follows the same rule.
        if (view_->hasFocus() && view_->currentIndex() == index_) {
            s.focused = true;
        }
        // A partly scrolled row still counts as visible. In a viewport 400 high, a row starting at
        // 390 overlaps it, while one starting at 400 is offscreen.
        if (!view_->viewport()->rect().intersects(view_->visualRect(index_))) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the action part can lie at another address than
        // the object, and the caller reads the returned pointer as that part.
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (SongRowDelegate *delegate = songRowDelegateOf(view_)) {
            for (const RowCommand command : delegate->commandsOf(index_)) {
                names << songRowActionName(command);
            }
        }
        return names;
    }
    QString localizedActionName(const QString &name) const override {
        if (SongRowDelegate *delegate = songRowDelegateOf(view_)) {
            for (const RowCommand command : delegate->commandsOf(index_)) {
                if (songRowActionName(command) == name) {
                    return delegate->commandLabel(command);
                }
            }
        }
        // A name the row does not offer falls back to Qt's own text for its standard actions.
        return QAccessibleActionInterface::localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override {
        return localizedActionName(name);
    }
    void doAction(const QString &name) override {
        SongRowDelegate *delegate = songRowDelegateOf(view_);
        if (delegate == nullptr || !index_.isValid()) {
            return;
        }
        // Only commands the row offers now are searched, so a name remembered from an earlier
        // state does nothing. It returns right after running one, since the command may change the
        // model under this row.
        for (const RowCommand command : delegate->commandsOf(index_)) {
            if (songRowActionName(command) == name) {
                delegate->runCommand(index_, command);
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        if (name == songRowActionName(RowCommand::play)) {
            return {QStringLiteral("Return")};
        }
        return {};
    }

private:
    // The heart or the thumb a row shows, said after its name ("Your
    // rating: Love"), as the artist cards say theirs: otherwise a reader
    // never learnt which songs were rated.
    [[nodiscard]] QString ratingText() const {
        SongRowDelegate *delegate = songRowDelegateOf(view_);
        const QVariant rating = index_.data(SongListModel::RatingRole);
        if (delegate == nullptr || !rating.isValid()) {
            return {};
        }
        const qint64 value = rating.toLongLong();
        // 1 is spoken with the like label and -1 with the dislike label; 0 says nothing, just like
        // a missing rating.
        if (value != 1 && value != -1) {
            return {};
        }
        return l10n::CustomLocalization().authorYourRating() + QStringLiteral(": ") +
               delegate->commandLabel(value == 1 ? RowCommand::like : RowCommand::dislike);
    }

    // Weak, because a reader may still hold the row's interface after the view is destroyed.
    QPointer<QListView> view_;
    // Kept up to date by the model as rows are inserted, removed or moved, and invalid after a
    // reset.
    QPersistentModelIndex index_;
};

// The list: one child per row, in row order, as the view's focus events
// count them, then what lies under the last row (a footer's texts: "No
// tracks", a playlist's notes), which a reader would otherwise never hear.
// The footer sits on the viewport, so the viewport stands for it: the
// footer's parent is then where the list says it is. Row interfaces are
// made when asked for and kept while their row stands.
class SongListAccessible final : public QAccessibleWidget {
public:
    explicit SongListAccessible(QListView *view) : QAccessibleWidget(view, QAccessible::List) {}
    // The rows have no object whose destruction would release them, so they stay registered until
    // deleted here by id.
    ~SongListAccessible() override {
        for (const auto &[row, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // With 5 rows and a footer showing this is 6: children 0 to 4 are rows and child 5 is the
    // footer.
    int childCount() const override { return rowCount() + (footerHolder() != nullptr ? 1 : 0); }
    QAccessibleInterface *child(int index) const override {
        QListView *view = list();
        if (view == nullptr || view->model() == nullptr || index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (index == rowCount()) {
            return QAccessible::queryAccessibleInterface(footerHolder());
        }
        const auto found = rows_.find(index);
        if (found != rows_.end()) {
            auto *kept =
                static_cast<SongRowAccessible *>(QAccessible::accessibleInterface(found->second));
            // A kept interface is reused only if it still stands at this index. After an insertion
            // at the top, the one stored under 3 reports row 4, so it is deleted and a new one is
            // made for row 3.
            if (kept != nullptr && kept->isValid() && kept->row() == index) {
                return kept;
            }
            QAccessible::deleteAccessibleInterface(found->second);
            rows_.erase(found);
        }
        auto *made = new SongRowAccessible(view, view->model()->index(index, 0));
        // Registering hands the interface to `QAccessible`, so it is released by id and not with
        // `delete`.
        rows_[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (const auto *row = dynamic_cast<const SongRowAccessible *>(child)) {
            return row->isValid() ? row->row() : -1;
        }
        QWidget *holder = footerHolder();
        if (child != nullptr && holder != nullptr && child->object() == holder) {
            // Must match the index at which `child` returns the footer.
            return rowCount();
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        QListView *view = list();
        if (view == nullptr) {
            return nullptr;
        }
        // The reader passes screen coordinates, while `indexAt` and the footer's geometry use the
        // viewport's.
        const QPoint local = view->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view->indexAt(local);
        if (index.isValid()) {
            return child(index.row());
        }
        QWidget *holder = footerHolder();
        const auto *songs = qobject_cast<const SongListView *>(view);
        // A non-null holder means the cast above succeeded and a footer exists, so neither is
        // tested again.
        if (holder != nullptr && songs->footer()->geometry().contains(local)) {
            return QAccessible::queryAccessibleInterface(holder);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        QListView *view = list();
        if (view == nullptr || !view->hasFocus() || !view->currentIndex().isValid()) {
            return nullptr;
        }
        return child(view->currentIndex().row());
    }

private:
    // Null once the widget is gone, which is why the callers test it.
    [[nodiscard]] QListView *list() const { return qobject_cast<QListView *>(object()); }
    [[nodiscard]] int rowCount() const {
        const QListView *view = list();
        return view != nullptr && view->model() != nullptr ? view->model()->rowCount() : 0;
    }
    // The viewport while it holds a footer that shows.
    [[nodiscard]] QWidget *footerHolder() const {
        const auto *view = qobject_cast<const SongListView *>(object());
        // `isHidden` asks about the footer itself, so one under a hidden ancestor still counts.
        if (view == nullptr || view->footer() == nullptr || view->footer()->isHidden()) {
            return nullptr;
        }
        return view->viewport();
    }

    // Ids by row, filled from the const `child`. An id whose interface was deleted elsewhere looks
    // up as null, where a stored pointer would dangle.
    mutable std::map<int, QAccessible::Id> rows_;
};

// Returning null passes the object on to Qt's other factories, so other widgets keep their usual
// interfaces.
QAccessibleInterface *songListAccessibleFactory(const QString &, QObject *object) {
    auto *view = qobject_cast<QListView *>(object);
    if (songRowDelegateOf(view) == nullptr) {
        return nullptr;
    }
    return new SongListAccessible(view);
}

} // namespace

void installSongListAccessibility(QListView *view) {
    // A static initializer runs once, however many views call this. It comes before the activity
    // check, so a reader started later still finds the factory.
    static const bool installed = [] {
        QAccessible::installFactory(songListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (view == nullptr || !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(view);
    // Qt keeps the first interface made for a view. One made before the delegate was set is a
    // plain one, so it is dropped here and the next query goes through the factory again.
    if (made != nullptr && dynamic_cast<SongListAccessible *>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

} // namespace lirva::app::components::song
