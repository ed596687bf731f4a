/*
 * Role checks on Core::currentUserRole, plus wrappers that run an action or page handler only for
 * staff or only for administrators and otherwise show a warning toast. onStaffAction and
 * onAdminAction register the handler behind the check, so the role is tested on every event rather
 * than once at registration.
 */
#include "core/nav/guards.h"

#include "core/core.h"
#include "core/nav/access.h"

namespace troka {

bool trokaIsStaff(const Core& core) { return nav::isStaffRole(core.currentUserRole); }
bool trokaIsAdmin(const Core& core) { return nav::isAdminRole(core.currentUserRole); }

bool requireStaff(Core& core, const std::function<void()>& action) {
  if (!trokaIsStaff(core)) {
    core.showToast(core._tkT("x.425771c2", "Action réservée au staff (admin/coach)."), "warning");
    return false;
  }
  // The action runs synchronously, before requireStaff returns.
  action();
  return true;
}

bool requireAdmin(Core& core, const std::function<void()>& action) {
  if (!trokaIsAdmin(core)) {
    core.showToast(core._tkT("x.6ac9c164", "Action réservée à l'administrateur du club."),
                   "warning");
    return false;
  }
  action();
  return true;
}

void onStaffAction(Core& core, const std::string& name,
                   std::function<void(const PageEvent&)> handler) {
  // The handler is moved into the registered lambda, and core is captured by reference, so the
  // Core must outlive the registration. The inner lambda captures e by reference, which is fine
  // because requireStaff calls it before returning.
  core.onAction(name, [&core, handler = std::move(handler)](const PageEvent& e) {
    requireStaff(core, [&] { handler(e); });
  });
}

void onAdminAction(Core& core, const std::string& name,
                   std::function<void(const PageEvent&)> handler) {
  // Same registration as onStaffAction, but behind requireAdmin, so coaches get the warning toast.
  core.onAction(name, [&core, handler = std::move(handler)](const PageEvent& e) {
    requireAdmin(core, [&] { handler(e); });
  });
}

}  // namespace troka
