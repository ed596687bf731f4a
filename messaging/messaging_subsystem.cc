#include "messaging/messaging_subsystem.h"

#include <memory>

#include "core/core.h"
#include "messaging/messages_page.h"

namespace troka {

// Push notifications of new messages are the server's to send; a device registers for them
// elsewhere, so nothing here calls out when a message is written.
void installMessaging(Core& core) { core.adopt(std::make_unique<MessagesPage>(core)); }

}  // namespace troka
