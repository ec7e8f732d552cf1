#pragma once

#include <functional>

#include "gtk/base/glib_ptr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitScriptDialog WebKitScriptDialog;

namespace pelto {

// Asks the user, in a bar over the top of the page, before a page that holds unsaved work (one
// with a beforeunload handler that asks) is left: on a reload or a link, and before its window
// closes. The bar is made the first time a page asks.
class LeavePrompt {
 public:
  using Placement = std::function<void(GtkWidget* bar)>;
  // Whether the page let go: false when the user chose to stay.
  using Outcome = std::function<void(bool leave)>;

  // `place` puts the bar over the page, once. `closes_program`: closing the view's window ends the
  // program (the main window), which the question says.
  LeavePrompt(WebKitWebView* view, bool closes_program, Placement place);
  ~LeavePrompt();
  LeavePrompt(const LeavePrompt&) = delete;
  LeavePrompt& operator=(const LeavePrompt&) = delete;

  // Runs the page's beforeunload and asks the user when the page wants it; `outcome` hears the
  // answer once. A page that does not answer at all (a stuck page process) lets go after a short
  // wait. While a question is out, a second call is ignored. The view's "close" that the engine
  // emits when the page lets go is taken here: whoever asked closes the window.
  void ask_before_closing(Outcome outcome);
  // Emits the view's "close" once more, soon, for whatever closes the view's window on it.
  void let_view_close();

 private:
  bool on_script_dialog(WebKitScriptDialog* dialog);
  void show_question();
  void answered(bool leave);
  void decided(bool leave);

  WebKitWebView* view_;
  bool closes_program_;
  Placement place_;
  GObjectPtr<GtkWidget> bar_;
  GtkWidget* question_ = nullptr;
  GtkWidget* leave_button_ = nullptr;
  GtkWidget* stay_button_ = nullptr;
  WebKitScriptDialog* dialog_ = nullptr;  // the page's question, held while the bar shows it
  Outcome closing_;                       // set while a close waits on the page
  unsigned no_answer_timer_ = 0;
  bool let_close_ = false;
};

}  // namespace pelto
