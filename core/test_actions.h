#pragma once
// Page actions that only exist when a host runs with test hooks on (`troka serve --test-hooks`):
// the browser tests use them to open dialogs, hold the sign-in busy and make a handler fail.

namespace troka {
class Core;
void registerTestActions(Core& core);
}  // namespace troka
