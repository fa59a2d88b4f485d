/*
 * Builds the two callbacks of an invitation screen over one lazily made gateway. Each callback
 * fetches the gateway from a shared holder, then starts a coroutine that sends the request and
 * converts the wire model into a view. A missing gateway throws from the callback itself, before
 * any task exists, while request failures surface when the task is awaited.
 */
#include "app/share_link/relationships/relationship_invite_calls.h"

#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "app/share_link/relationships/generated_relationships_gateway.h"

#include <stdexcept>
#include <utility>

namespace lirva::app::share_link::relationships {

namespace {

using Preview = std::optional<RelationshipInvitePreviewView>;
using Accepted = std::optional<RelationshipView>;

// Taking the gateway by value puts a reference in the coroutine frame, which lasts across the
// suspension. An absent preview stays absent instead of being converted.
QCoro::Task<Preview> inviteCallPreview(std::shared_ptr<const GeneratedRelationshipsGateway> gateway,
                                       QString token) {
    auto task = gateway->getInvitePreview(std::move(token));
    const auto preview = co_await std::move(task);
    if (!preview) {
        co_return std::nullopt;
    }
    co_return relationshipInvitePreviewView(*preview);
}

QCoro::Task<Accepted> inviteCallAccept(std::shared_ptr<const GeneratedRelationshipsGateway> gateway,
                                       QString token) {
    auto task = gateway->acceptInvite(std::move(token));
    const auto accepted = co_await std::move(task);
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return relationshipView(*accepted);
}

// The one gateway of a screen, made on the first call.
struct InviteGatewayHolder {
    // May be an empty function; `get` then returns null instead of calling it.
    std::function<std::shared_ptr<const GeneratedRelationshipsGateway>()> make;
    std::shared_ptr<const GeneratedRelationshipsGateway> gateway;

    // A null result from `make` is not remembered as final: the next call asks again. Once a
    // gateway is obtained, later calls reuse it. There is no locking, so calls must not overlap on
    // different threads.
    std::shared_ptr<const GeneratedRelationshipsGateway> get() {
        if (!gateway && make) {
            gateway = make();
        }
        return gateway;
    }
};

// A call without a gateway fails like any other local error.
[[noreturn]] void inviteNoGateway() {
    throw std::runtime_error("the relationships backend is not available");
}

} // namespace

RelationshipInviteCalls RelationshipInviteCalls::over(
    std::function<std::shared_ptr<const GeneratedRelationshipsGateway>()> makeGateway) {
    // Both callbacks, and any copies of them, share this holder, so a preview followed by an
    // acceptance uses one gateway.
    auto holder = std::make_shared<InviteGatewayHolder>();
    holder->make = std::move(makeGateway);
    RelationshipInviteCalls calls;
    // A plain lambda, not a coroutine: its capture is needed only until it returns, because the
    // coroutine it starts owns its own gateway and token.
    calls.preview = [holder](QString token) -> QCoro::Task<Preview> {
        std::shared_ptr<const GeneratedRelationshipsGateway> gateway = holder->get();
        if (!gateway) {
            inviteNoGateway();
        }
        return inviteCallPreview(std::move(gateway), std::move(token));
    };
    calls.accept = [holder](QString token) -> QCoro::Task<Accepted> {
        std::shared_ptr<const GeneratedRelationshipsGateway> gateway = holder->get();
        if (!gateway) {
            inviteNoGateway();
        }
        return inviteCallAccept(std::move(gateway), std::move(token));
    };
    return calls;
}

} // namespace lirva::app::share_link::relationships
