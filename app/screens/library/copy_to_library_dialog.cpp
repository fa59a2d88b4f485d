/*
 * Shows a playlist picker as a view of CopyToLibraryBloc: each state rebuilds the body as an error
 * panel, a progress bar or the list of targets. Taps only add events to the bloc, and the outcome
 * comes back as a state through render(). The first state that says the copy is done closes the
 * dialog, and a delayed task then reports the result. Cancel rejects the dialog and adds no event.
 */
#include "app/screens/library/copy_to_library_dialog.h"

#include "app/components/custom_snack_bar.h"
#include "app/components/glyph.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/settings_list.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/library/library_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/scheduler.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::library {
namespace {

// Reads font and colour from the theme once, when called: the headings in the body take them anew
// at each render, the dialog's title does not.
QLabel *copyHeading(const ui::UiContext &ui, const QString &text, QWidget *parent) {
    const auto &theme = ui.theme.theme();
    auto *label = new QLabel(text, parent);
    label->setFont(theme.font(theme.text.titleMedium));
    label->setWordWrap(true);
    ui::setTextColor(*label, theme.colors.onSurface);
    return label;
}

} // namespace

CopyToLibraryDialog::CopyToLibraryDialog(ui::UiContext ui,
                                         std::shared_ptr<app::library::CopyToLibraryBloc> bloc,
                                         Done done, QWidget *parent)
    : QDialog(parent), m_ui(ui), m_bloc(std::move(bloc)), m_done(std::move(done)) {
    setObjectName(QStringLiteral("copy_to_library_page"));
    const l10n::CustomLocalization texts;
    setWindowTitle(texts.title_library_copy());
    setMinimumSize(kLibrary.pickerMinWidth, kLibrary.pickerMinHeight);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
    setPalette(ground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLibrary.side, kLibrary.side, kLibrary.side, kLibrary.side);
    column->setSpacing(kLibrary.gap);
    auto *title = copyHeading(m_ui, texts.title_library_copy(), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *scroll = ui::plainScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setPalette(ground);
    m_body = new QWidget(scroll);
    m_body->setPalette(ground);
    // render() fetches this layout from m_body and casts it to QVBoxLayout, so it must be in
    // place, with this type, before the first render.
    new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
    // The way out of the picker without copying anything, as a dialog of
    // this desktop offers it (Escape does the same).
    auto *cancel = new components::KitButton(
        m_ui, texts.cancel(), components::KitButton::Kind::outlined, [this]() { reject(); }, this);
    cancel->setObjectName(QStringLiteral("copy_to_library_cancel"));
    column->addWidget(cancel, 0, Qt::AlignTrailing);
    // Listening starts before the load event is added below, so the states that follow from it
    // reach render().
    m_bloc->listen(this, [this](const app::library::CopyToLibraryState &state) { render(state); });
    render(m_bloc->state());
    // A bloc that already holds data is shown as it stands, without another load.
    if (!m_bloc->state().data()) {
        m_bloc->add(std::make_shared<app::library::LoadCopyToLibraryEvent>());
    }
}

// The constructor has already rendered once, so the current state is drawn again: an error that is
// on screen changes to the new panel at once.
void CopyToLibraryDialog::setErrorPanel(ErrorPanel panel) {
    m_errorPanel = std::move(panel);
    render(m_bloc->state());
}

// The order of the checks matters: an error wins over data the state may still carry, loading
// hides a list shown before, and the model is read only once it is known to exist.
void CopyToLibraryDialog::render(const app::library::CopyToLibraryState &state) {
    QLayout *layout = m_body->layout();
    ui::deleteLayoutItems(*layout);
    const l10n::CustomLocalization texts;
    if (state.status() == bloc::QvStateStatus::error) {
        // Retry loads the list again, whichever event failed; it does not repeat a failed create
        // or add.
        const auto retry = [this] {
            m_bloc->add(std::make_shared<app::library::LoadCopyToLibraryEvent>());
        };
        // The panel says what failed ("Can't create folder for playlist"),
        // not one sentence for every failure.
        layout->addWidget(
            m_errorPanel ? m_errorPanel(state.error(), retry, m_body)
                         : components::errorStatePanel(m_ui, texts.errorHttp(), retry, m_body));
        return;
    }
    const std::optional<app::library::CopyToLibraryViewModel> &model = state.data();
    // A state without data shows the bar even when it is not marked as loading, as before the
    // first load.
    if (state.isLoading() || !model) {
        // The copy's length is unknown: the bar runs until it ends.
        auto *progress = new components::LinearProgress(m_ui, components::kLinearProgress, m_body);
        progress->setObjectName(QStringLiteral("copy_to_library_progress"));
        progress->setIndeterminate(true);
        layout->addWidget(progress);
        static_cast<QVBoxLayout *>(layout)->addStretch(1);
        return;
    }
    if (model->isDone) {
        // Another done state may arrive after the first; the flag keeps the dialog from being
        // accepted, and the result from being reported, twice.
        if (!m_finished) {
            m_finished = true;
            // Id and count are independent: either may be missing, and the done callback then gets
            // nullopt in its place.
            const std::optional<QString> id =
                model->playlist ? std::optional<QString>(model->playlist->id) : std::nullopt;
            const std::optional<int> added = model->songsAddedLength;
            if (m_review) {
                m_review();
            }
            accept();
            // The picker is gone by then: nothing of it is captured.
            m_ui.scheduler.schedule(kOpenDelayMs, nullptr, [done = m_done, id, added]() {
                if (done) {
                    done(id, added);
                }
                // A count of 12 reads "+ 12 ♪". A count of 0 is still a value and reads "+ 0 ♪";
                // only a missing count shows no message.
                if (added) {
                    components::CustomSnackBar::showMessage(
                        QStringLiteral("+ ") + QString::number(*added) + QStringLiteral(" ♪"),
                        kAddedMessageSeconds);
                }
            });
        }
        return;
    }
    layout->addWidget(copyHeading(m_ui, texts.new_library_copy() + QLatin1Char(':'), m_body));
    components::SettingsRowOptions create;
    create.title = model->name;
    create.glyph = components::Glyph::add;
    create.chevron = true;
    create.onTap = [this]() {
        m_bloc->add(std::make_shared<app::library::CreateNewCopyToLibraryEvent>());
    };
    auto *createRow = new components::SettingsListRow(m_ui, create);
    createRow->setObjectName(QStringLiteral("copy_new_playlist"));
    layout->addWidget(new components::SettingsListSection(m_ui, {createRow}, {}, {}, m_body));
    layout->addWidget(copyHeading(m_ui, texts.from_library_copy() + QLatin1Char(':'), m_body));
    std::vector<QWidget *> rows;
    for (const app::library::LibraryPlaylist &playlist : model->playlists) {
        components::SettingsRowOptions options;
        // A playlist without attributes or a name still gets its row, with an empty title, and can
        // be tapped.
        options.title =
            playlist.attributes ? playlist.attributes->name.value_or(QString()) : QString();
        if (playlist.attributes && playlist.attributes->description) {
            options.subtitle = playlist.attributes->description->standard.value_or(QString());
        }
        options.glyph = components::Glyph::libraryMusic;
        options.chevron = true;
        // The tap may come after the state that holds this playlist has been replaced, so the
        // handler keeps its own copy.
        const app::library::LibraryPlaylist target = playlist;
        options.onTap = [this, target]() {
            m_bloc->add(std::make_shared<app::library::AddCopyToLibraryEvent>(target));
        };
        auto *row = new components::SettingsListRow(m_ui, options);
        row->setObjectName(QStringLiteral("copy_") + playlist.id);
        rows.push_back(row);
    }
    // With no playlists the section is left out, while its heading and the row for a new playlist
    // stay.
    if (!rows.empty()) {
        layout->addWidget(new components::SettingsListSection(m_ui, rows, {}, {}, m_body));
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // out. QLayout itself has no addStretch, hence the cast.
    static_cast<QVBoxLayout *>(layout)->addStretch(1);
}

} // namespace lirva::app::screens::library
