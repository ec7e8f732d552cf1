#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the program does when the page cannot be shown: a load that failed on the way to the site,
// a page process that ended. The window always shows either the site or a page of the program
// that says what happened and leads back to the site.
namespace pelto {

// Why a main-frame load failed, as the engine reports it.
enum class LoadFailure {
  cancelled,            // stopped by a new navigation or the user: the page stays as it is
  handled_elsewhere,    // not shown by design (a download, a refused navigation)
  host_not_found,
  connection_refused,
  connection_lost,      // reset or closed while loading
  timed_out,
  network_unreachable,
  certificate,          // the site's certificate could not be verified
  secure_connection,    // no secure connection could be set up (a failed TLS handshake)
  other,                // any other failure on the way to the site
};

// The words of the program's problem page.
struct ProblemText {
  std::string title;
  std::string message;
  friend bool operator==(const ProblemText&, const ProblemText&) = default;
};

// The page to show for a failed main-frame load, or nothing when the failure is not the user's
// concern. `network_available` is the system's view: without a network every failure reads as
// being offline. `program_name` is how the words name the program.
std::optional<ProblemText> load_problem_text(LoadFailure failure, bool network_available,
                                             std::string_view program_name);

// The small print under a failed load: the program's own words for a common failure of the
// connection to `host`, then the engine's own text (`engine_text`, English) and the address, for
// whoever needs the technical reason. A failure without words of its own shows the engine's text.
std::string load_failure_detail(LoadFailure failure, std::string_view host, std::string_view engine_text,
                                std::string_view address);

// The page to show when the page process keeps ending.
ProblemText crash_problem_text();

// Everything the problem page holds. It is the program's own page (shell/pages/problem.html,
// compiled in): no remote resource, follows the light or dark setting, and its one button reloads
// the failed address.
struct ProblemPage {
  ProblemText text;
  std::string detail;  // the technical reason, in small print
  std::string button;  // "Try again" or "Reload"
};
std::string problem_page_html(const ProblemPage& page);

// `page_template` with each {{name}} replaced by the value given for that name, HTML-escaped. One
// pass: text filled in is never read for names again. A name without a value stays as it is.
std::string fill_page_template(std::string_view page_template,
                               std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// Delays between automatic retries while a load keeps failing: 2, 4, 8 … at most 60 seconds.
class RetrySchedule {
 public:
  static constexpr std::chrono::seconds first{2};
  static constexpr std::chrono::seconds longest{60};

  // The delay before the next retry; each call doubles the following one.
  std::chrono::seconds next();
  // A load succeeded: the next failure starts from the first delay again.
  void reset() { next_ = first; }

 private:
  std::chrono::seconds next_ = first;
};

// How a page process ended.
enum class ProcessEnd { crashed, out_of_memory, asked_by_program };

enum class CrashResponse {
  nothing,            // the program ended it itself and goes on as it meant to
  reload,             // load the page again at once
  show_problem_page,  // stop: show the problem page with "Reload"
};

// A crashed page is reloaded once; when it crashes again within a minute, or ran out of memory,
// reloading would likely loop, so the user decides.
class CrashPolicy {
 public:
  static constexpr std::chrono::seconds repeat_window{60};
  using Clock = std::chrono::steady_clock;

  CrashResponse on_end(ProcessEnd end, Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_crash_;
};

// Where the reader is on the page, from the page's reports of its scroll position, so that a page
// loaded again after its process ended opens where they were: the engine loads it from the top.
struct ReadingPlace {
  double x = 0;
  double y = 0;
  friend bool operator==(const ReadingPlace&, const ReadingPlace&) = default;
};

class ReadingPlaces {
 public:
  // The page at `uri` is scrolled to (x, y). A report that is no place (negative, not a number,
  // beyond any page) is ignored.
  void scrolled(std::string_view uri, double x, double y);
  // Where to bring the reader back when `uri` is loaded again after a crash: only a place of that
  // very address, and none at the top of the page, where the engine opens it anyway.
  std::optional<ReadingPlace> after_crash(std::string_view uri) const;

 private:
  std::string uri_;
  ReadingPlace place_;
};

}  // namespace pelto
