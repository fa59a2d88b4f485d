/*
 * Shows the shared listening bar at two widths and the invitation screen in three states, with
 * canned data in place of a backend. Two small coroutines answer the screen's preview and accept
 * calls at once. galleryInviteScreen wires them into a screen, and galleryInvitation fills in the
 * preview they return. The page function adds two gallery sections to the host and parents each
 * bar and screen to its section.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/relationship_invite/relationship_invite_screen.h"
#include "app/screens/share_link/shared_listening_section_bar.h"

#include <QtWidgets/QBoxLayout>

namespace lirva::app::screens::gallery {

namespace {

namespace views = app::share_link;
using relationship_invite::RelationshipInviteCalls;
using relationship_invite::RelationshipInviteScreen;
using share_link::SharedListeningSection;
using share_link::SharedListeningSectionBar;

using Preview = std::optional<views::RelationshipInvitePreviewView>;

QCoro::Task<Preview> galleryInvitePreview(Preview preview) {
    co_return preview;
}

QCoro::Task<std::optional<views::RelationshipView>> galleryInviteAccept() {
    co_return views::RelationshipView{};
}

// A screen whose backend answers at once with `preview`.
QWidget *galleryInviteScreen(ui::UiContext ui, const QString &initial, Preview preview,
                             QWidget *parent) {
    RelationshipInviteCalls calls;
    // The lambda holds its own copy of the preview and passes it by value, so the coroutine keeps
    // a copy in its frame and does not depend on the lambda's captures.
    calls.preview = [preview](QString) { return galleryInvitePreview(preview); };
    calls.accept = [](QString) { return galleryInviteAccept(); };
    auto *screen = new RelationshipInviteScreen(
        relationship_invite::RelationshipInviteScreenDeps{.ui = ui,
                                                          .initialInput = initial,
                                                          .close = [] {},
                                                          .calls = std::move(calls),
                                                          .webHost = QStringLiteral("lirva.app")},
        parent);
    screen->setMinimumSize(420, 560);
    return screen;
}

// Status and canAccept are set independently. Nothing derives one from the other, so a caller must
// pass a pair that makes sense, such as Revoked with false.
views::RelationshipInvitePreviewView galleryInvitation(views::RelationshipKind kind,
                                                       views::RelationshipInviteStatus status,
                                                       bool canAccept) {
    views::RelationshipInvitePreviewView preview;
    preview.inviterDisplayName = QStringLiteral("Alex Rivera");
    preview.kind = kind;
    preview.status = status;
    preview.canAccept = canAccept;
    return preview;
}

} // namespace

void addSharedListeningPagesGalleryPage(QWidget *host, ui::UiContext ui) {
    QWidget *bars = components::gallery::addGallerySection(
        host, ui, QStringLiteral("Section bar: compact (420), wide (640)"));
    auto *column = new QVBoxLayout;
    for (const int width : {420, 640}) {
        auto *bar = new SharedListeningSectionBar(
            ui, SharedListeningSection::invitations, [](SharedListeningSection) {}, bars);
        // The fixed width holds each bar at its sample size however wide the section grows.
        bar->setFixedWidth(width);
        column->addWidget(bar);
    }
    // The cast is unchecked and relies on addGallerySection giving the section a QHBoxLayout. A
    // plain QLayout has no addLayout.
    static_cast<QHBoxLayout *>(bars->layout())->addLayout(column);
    QWidget *screens = components::gallery::addGallerySection(
        host, ui, QStringLiteral("Invitation: waiting, family to accept, revoked"));
    // With std::nullopt the preview call completes without an invitation to show.
    screens->layout()->addWidget(galleryInviteScreen(ui, {}, std::nullopt, screens));
    screens->layout()->addWidget(
        galleryInviteScreen(ui, QStringLiteral("tok"),
                            galleryInvitation(views::RelationshipKind::Family,
                                              views::RelationshipInviteStatus::Pending, true),
                            screens));
    screens->layout()->addWidget(
        galleryInviteScreen(ui, QStringLiteral("tok"),
                            galleryInvitation(views::RelationshipKind::Friend,
                                              views::RelationshipInviteStatus::Revoked, false),
                            screens));
}

} // namespace lirva::app::screens::gallery
