// The environment, asked of the host.
#include "platform/web/web_process.h"

#include "platform/web/web_host.h"

namespace vornellumbrik::platform {

std::optional<std::string> WebProcess::environmentVariable(const char* name) const {
  return web::environmentVariable(name);
}

}  // namespace vornellumbrik::platform
