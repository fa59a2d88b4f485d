#pragma once

namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core::sign_in {

// Add the pages of the routes "intro" and "login" to the page registry;
// each page takes what it needs from the container when it is built.
void registerIntroPage(base::di::ServiceContainer &container);
void registerLoginPage(base::di::ServiceContainer &container);

} // namespace lirva::app::core::sign_in
