#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace lirva::app::base::di {
class ServiceContainer;
}
namespace lirva::app::share_link {
class ShareLinkBloc;
}

namespace lirva::app::core::owner_devices {

// The signed-in user's share-link bloc, as the share-link registration
// hands it out; none before the user scope.
using ShareLinkBlocSource = std::function<std::shared_ptr<app::share_link::ShareLinkBloc>()>;

// The owner devices screen over the user's share-link bloc, with the
// account sign-in of the product backend: the content of the "devices"
// page, which the shared-listening page frame wraps. An empty page when
// there is no bloc yet.
[[nodiscard]] std::unique_ptr<QWidget> makeOwnerDevicesScreen(base::di::ServiceContainer &container,
                                                              const ShareLinkBlocSource &bloc);

// Puts that screen on the route "devices".
void registerOwnerDevicesPage(base::di::ServiceContainer &container, ShareLinkBlocSource bloc);

} // namespace lirva::app::core::owner_devices
