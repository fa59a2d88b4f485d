#pragma once

#include "app/share_link/share_link_events.h"
#include "app/share_link/views/history_views.h"
#include "app/share_link/views/share_link_views.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace lirva::app::share_link {

// The user's invitations and past connections: listing, renaming, disabling,
// enabling again and deleting, matched by short id. A failed request always
// ends in a state the screens can show and retry: never loading, with the
// failure's text as the error (handled in share_link_links.cpp).

// Lists the user's invitations; "account_required" gives an empty list and
// the account-required flag instead of an error.
class LoadMyShareLinksEvent final : public ShareLinkEvent {
public:
    explicit LoadMyShareLinksEvent(
        std::function<void(const std::vector<ShareLinkView> &)> onDone = {})
        : onDone(std::move(onDone)) {}
    std::function<void(const std::vector<ShareLinkView> &)> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString loadErrorMessage(const ShareLinkBloc &bloc,
                                                  const QString &errorText);
};

// Lists the user's past connections to other people's sessions. Without
// `reportFailure` a failure is only logged and the state stays as it is: a
// refresh that failed before is not shown again on every later try.
class LoadConnectionHistoryEvent final : public ShareLinkEvent {
public:
    explicit LoadConnectionHistoryEvent(
        std::function<void(const std::vector<ConnectionHistoryView> &)> onDone = {},
        bool reportFailure = true)
        : onDone(std::move(onDone)), reportFailure(reportFailure) {}
    std::function<void(const std::vector<ConnectionHistoryView> &)> onDone;
    bool reportFailure;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString loadErrorMessage(const ShareLinkBloc &bloc,
                                                  const QString &errorText);
};

// Renames an invitation everywhere it shows: the list, the running session
// and the link the manager has attached.
class RenameShareLinkEvent final : public ShareLinkEvent {
public:
    RenameShareLinkEvent(QString shortId, QString name,
                         std::function<void(const ShareLinkView &)> onDone = {})
        : shortId(std::move(shortId)), name(std::move(name)), onDone(std::move(onDone)) {}
    QString shortId;
    QString name;
    std::function<void(const ShareLinkView &)> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString renameErrorMessage(const ShareLinkBloc &bloc,
                                                    const QString &errorText);
};

// Disables (revokes) an invitation: nobody can join it until it is restored.
class RevokeShareLinkEvent final : public ShareLinkEvent {
public:
    explicit RevokeShareLinkEvent(QString shortId, std::function<void()> onDone = {})
        : shortId(std::move(shortId)), onDone(std::move(onDone)) {}
    QString shortId;
    std::function<void()> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString revokeErrorMessage(const ShareLinkBloc &bloc,
                                                    const QString &errorText);
};

// Enables a disabled invitation again.
class RestoreShareLinkEvent final : public ShareLinkEvent {
public:
    explicit RestoreShareLinkEvent(QString shortId, std::function<void()> onDone = {})
        : shortId(std::move(shortId)), onDone(std::move(onDone)) {}
    QString shortId;
    std::function<void()> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString restoreErrorMessage(const ShareLinkBloc &bloc,
                                                     const QString &errorText);
};

// Deletes an invitation; when it is the running session's, that session is
// left first (ended for everyone when this user owns it).
class DeleteShareLinkEvent final : public ShareLinkEvent {
public:
    explicit DeleteShareLinkEvent(QString shortId, std::function<void()> onDone = {})
        : shortId(std::move(shortId)), onDone(std::move(onDone)) {}
    QString shortId;
    std::function<void()> onDone;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;

    [[nodiscard]] static QString deleteErrorMessage(const ShareLinkBloc &bloc,
                                                    const QString &errorText);
};

} // namespace lirva::app::share_link
