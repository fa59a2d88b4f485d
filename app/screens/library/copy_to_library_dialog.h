#pragma once

#include "app/library/copy_to_library_bloc.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QDialog>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::screens::library {

// The copy-to-library picker: a new playlist in the app's library folder,
// or one of the user's editable library playlists. When the copy is done
// it asks for a review, closes, and a moment later (160 ms, once the sheet
// is out of the way) hands over the target's id and, for an append, how
// many songs were added, which a snack bar shows for 7 seconds.
class CopyToLibraryDialog final : public QDialog {
    Q_OBJECT

public:
    using Done = std::function<void(std::optional<QString> playlistId, std::optional<int> added)>;

    CopyToLibraryDialog(ui::UiContext ui, std::shared_ptr<app::library::CopyToLibraryBloc> bloc,
                        Done done, QWidget *parent = nullptr);

    // Asked for when a copy has finished, before the picker closes.
    void setReview(std::function<void()> review) { m_review = std::move(review); }
    // The shared error panel for a failed load or copy, with its retry;
    // none: the kit's panel with the plain network sentence.
    using ErrorPanel = std::function<QWidget *(const std::exception_ptr &error,
                                               std::function<void()> retry, QWidget *parent)>;
    void setErrorPanel(ErrorPanel panel);

    static constexpr qint64 kOpenDelayMs = 160;
    static constexpr int kAddedMessageSeconds = 7;

private:
    void render(const app::library::CopyToLibraryState &state);

    ui::UiContext m_ui;
    std::shared_ptr<app::library::CopyToLibraryBloc> m_bloc;
    Done m_done;
    std::function<void()> m_review;
    ErrorPanel m_errorPanel;
    QWidget *m_body = nullptr;
    bool m_finished = false;
};

} // namespace lirva::app::screens::library
