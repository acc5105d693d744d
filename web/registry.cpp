/*
 * Builds the server and session modules from the registered factories, or from the framework's
 * base classes when none is registered.
 */
#include "web/registry.h"

namespace web {

std::unique_ptr<ServerModule> Registry::makeServerModule() const {
  return serverModule_ ? serverModule_() : std::make_unique<ServerModule>();
}

std::unique_ptr<SessionModule> Registry::makeSessionModule(ServerModule& server) const {
  return sessionModule_ ? sessionModule_(server) : std::make_unique<SessionModule>(server);
}

}  // namespace web
