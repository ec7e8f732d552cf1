#pragma once

#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GSimpleAction GSimpleAction;
typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

class SitePermissions;

// "Site Permissions…" at the end of the page's context menu: a dialog that lists the remembered
// answers to the site's permission requests, where each can be switched or forgotten (asked again
// next time). Built when first opened.
class SitePermissionsDialog {
 public:
  SitePermissionsDialog(WebKitWebView* view, SitePermissions& permissions);
  ~SitePermissionsDialog();
  SitePermissionsDialog(const SitePermissionsDialog&) = delete;
  SitePermissionsDialog& operator=(const SitePermissionsDialog&) = delete;

  void open();
  // Says in the dialog whether the last change was saved for the next run.
  void tell_saved(bool saved);

 private:
  void fill();

  WebKitWebView* view_;
  SitePermissions& permissions_;
  GObjectPtr<GSimpleAction> action_;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* list_ = nullptr;
  GtkWidget* unsaved_ = nullptr;  // shown while the last change could not be saved
};

}  // namespace pelto
