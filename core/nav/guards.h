#pragma once
// The role guards of the signed-in account. A staff action is checked here by the core before it
// runs, whatever the page showed: hiding a button is presentation, the guard is the rule.

#include <functional>
#include <string>

namespace troka {

class Core;
struct PageEvent;

bool trokaIsStaff(const Core& core);
bool trokaIsAdmin(const Core& core);

// requireStaff(action): runs `action` for an administrator or a coach; otherwise shows "Action
// réservée au staff (admin/coach)." and runs nothing. Answers whether it ran.
bool requireStaff(Core& core, const std::function<void()>& action);
// requireAdmin(action): likewise for administrators only ("Action réservée à l'administrateur du
// club.").
bool requireAdmin(Core& core, const std::function<void()>& action);

// Registers a page action that only staff (or only an administrator) may run.
void onStaffAction(Core& core, const std::string& name,
                   std::function<void(const PageEvent&)> handler);
void onAdminAction(Core& core, const std::string& name,
                   std::function<void(const PageEvent&)> handler);

}  // namespace troka
