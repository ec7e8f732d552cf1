#include "gtk/view/navigation_guard.hpp"

#include <webkit2/webkit2.h>

#include "core/view/external_link_prompt.hpp"
#include "core/view/navigation_guard.hpp"

namespace pelto {

NavigationGuard::NavigationGuard(WebKitWebView* view, std::string local_scheme, OtherAppLink other_app_link)
    : view_(view), local_scheme_(std::move(local_scheme)), other_app_link_(std::move(other_app_link)) {
  g_signal_connect(
      view_, "decide-policy",
      G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                     NavigationGuard* self) -> gboolean {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
          return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const std::string target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));

        NavigationSource source = NavigationSource::page;
        const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
        if (kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || kind == WEBKIT_NAVIGATION_TYPE_RELOAD) {
          source = NavigationSource::history;
        } else if (self->program_load_ && *self->program_load_ == target && !webkit_navigation_action_is_redirect(action)) {
          source = NavigationSource::program;
          self->program_load_.reset();
        }
        // A page's navigation, of its own frame or of one inside it, and a redirect on its way, is
        // judged by the main document the view shows: the view's address already names the target
        // of a redirect.
        if (!navigation_allowed(target, source, self->shown_, self->local_scheme_)) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        const LinkDestination destination = link_destination(target, self->local_scheme_);
        if (destination == LinkDestination::view) return FALSE;
        // The engine would only show that it cannot show it. The page stays as it is; a scheme of
        // no person's address ("ssh:", "smb:", a redirect to one) reaches no program at all.
        webkit_policy_decision_ignore(decision);
        if (destination == LinkDestination::other_app && webkit_navigation_action_is_user_gesture(action))
          self->other_app_link_(target);
        return TRUE;
      }),
      this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* web_view, WebKitLoadEvent event, NavigationGuard* self) {
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     const char* uri = webkit_web_view_get_uri(web_view);
                     self->shown_ = uri ? uri : "";
                   }),
                   this);
}

NavigationGuard::~NavigationGuard() { g_signal_handlers_disconnect_by_data(view_, this); }

}  // namespace pelto
