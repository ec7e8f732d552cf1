#pragma once

#include <string>

#include "core/view/page_recovery.hpp"
#include "gtk/base/glib_ptr.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _GNetworkMonitor GNetworkMonitor;
typedef struct _GDBusConnection GDBusConnection;

namespace pelto {

// Keeps a web view from becoming a dead end: a main-frame load that fails on the way to the site
// gets the program's problem page, which loads the site again by itself (when the network comes
// back, after the machine wakes, else on a back-off); a crashed page process is reloaded once,
// then left to the user, and the page reloaded opens where the reader was. A page that works is
// never reloaded by the program.
class PageRecovery {
 public:
  explicit PageRecovery(WebKitWebView* view);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

 private:
  void load_failed(const std::string& uri, LoadFailure failure, const std::string& reason);
  void show_problem_page(const std::string& uri, const ProblemPage& page);
  void load_started();
  void load_finished();
  void process_ended(ProcessEnd end, const char* why);
  void schedule_retry();
  void retry_soon(unsigned milliseconds);
  void retry();
  void cancel_retry();
  void watch_system();
  bool network_available();
  void network_changed(bool available);
  void woke_up();
  void watch_reading_place();
  void restore_reading_place(const ReadingPlace& place);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  ReadingPlaces places_;
  bool reloading_after_crash_ = false;  // the load under way reloads a page whose process crashed
  RetrySchedule schedule_;
  CrashPolicy crashes_;
  bool problem_page_pending_ = false;  // the next load to start is the problem page itself
  bool showing_problem_page_ = false;  // what the view shows is the problem page
  bool retries_ = false;               // the problem page shown comes back by itself
  bool load_failed_ = false;           // the current load failed
  unsigned retry_timer_ = 0;
  // Watched from the first problem page on: nothing of this costs a start that loads the site.
  GNetworkMonitor* network_ = nullptr;
  GObjectPtr<GDBusConnection> system_bus_;
  unsigned sleep_subscription_ = 0;
};

}  // namespace pelto
