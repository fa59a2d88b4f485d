#pragma once

// The auth module's interfaces, declared for the headers that only hold
// references to them (auth_store_reader.h and browser_launcher.h define them).
namespace lirva::app::auth {
class AuthStoreReader;
class BrowserLauncher;
} // namespace lirva::app::auth
