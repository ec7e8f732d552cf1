/*
 * Decides what follows when a page fails to load or its process ends, and builds the page that
 * tells the user. A load failure becomes a title and message, or nothing when no page is due, and
 * problem_page_html sets such a text into a complete HTML document. RetrySchedule and CrashPolicy
 * each keep a little state between calls: the next delay and the time of the last crash.
 */
#include "core/page_recovery.hpp"

#include <algorithm>

namespace pelto {
namespace {

// Works character by character, so the "&" of an entity it has just written is not escaped again.
// Both kinds of quotes are covered, so the result also fits inside an attribute value.
std::string html_escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

constexpr const char* kTryAgainLater = " Quenlo will try again by itself.";

}  // namespace

// Works in two stages: the first switch settles the failures whose answer does not depend on the
// network, then being offline overrides the specific reasons. A host_not_found without a network
// therefore reads "You're offline", not that the address is unknown.
std::optional<ProblemText> load_problem_text(LoadFailure failure, bool network_available) {
  switch (failure) {
    case LoadFailure::cancelled:
    case LoadFailure::handled_elsewhere:
      return std::nullopt;
    case LoadFailure::certificate:
      // Being offline does not explain a certificate the site did present.
      return ProblemText{"This connection is not secure",
                         "The site's certificate could not be verified, so Quenlo did not open it. "
                         "It will open once the site presents a valid certificate."};
    default:
      break;
  }
  if (!network_available) {
    return ProblemText{"You're offline", "Quenlo will load again when your computer is back online."};
  }
  switch (failure) {
    case LoadFailure::host_not_found:
      return ProblemText{"Quenlo can't be reached",
                         std::string("The site's address could not be found.") + kTryAgainLater};
    case LoadFailure::connection_refused:
      return ProblemText{"Quenlo can't be reached",
                         std::string("The site refused the connection.") + kTryAgainLater};
    case LoadFailure::connection_lost:
      return ProblemText{"The connection was interrupted",
                         std::string("The connection to the site was lost while loading.") + kTryAgainLater};
    case LoadFailure::timed_out:
      return ProblemText{"Quenlo is taking too long to answer",
                         std::string("The site did not answer in time.") + kTryAgainLater};
    case LoadFailure::network_unreachable:
      return ProblemText{"Quenlo can't be reached",
                         std::string("Your network does not reach the site.") + kTryAgainLater};
    // Gives a general text for any failure without a case of its own, so the function returns on
    // every path.
    default:
      return ProblemText{"Quenlo can't be reached",
                         std::string("Something went wrong on the way to the site.") + kTryAgainLater};
  }
}

ProblemText crash_problem_text() {
  return {"This page stopped working", "The page closed unexpectedly more than once. Reload it when you are ready."};
}

// Each field of `page` goes through html_escaped before it enters the markup; a new field needs
// the same, or a "<" in it would be read as a tag.
std::string problem_page_html(const ProblemPage& page) {
  // Enter takes the button (it has the focus); F5 reloads as everywhere else.
  return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="color-scheme" content="light dark">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" + html_escaped(page.text.title) +
         R"(</title>
<style>
:root { color-scheme: light dark; font-family: system-ui, sans-serif; }
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       background: Canvas; color: CanvasText; }
main { max-width: 32em; padding: 24px; text-align: center; }
h1 { font-size: 1.4em; font-weight: 600; margin: 0 0 0.6em; }
p { margin: 0 0 1.4em; line-height: 1.4; }
button { font: inherit; padding: 0.5em 1.6em; border-radius: 6px; border: 1px solid #c0bfbc;
         background: #ebebeb; color: #1e1e1e; cursor: pointer; }
@media (prefers-color-scheme: dark) {
  button { border-color: #5e5c64; background: #3a3a3a; color: #ffffff; }
}
small { display: block; margin-top: 2em; opacity: 0.7; font-size: 0.75em; overflow-wrap: anywhere; }
</style></head>
<body><main>
<h1>)" + html_escaped(page.text.title) +
         "</h1>\n<p>" + html_escaped(page.text.message) + R"(</p>
<button id="retry" autofocus>)" + html_escaped(page.button) +
         R"(</button>
<small id="detail">)" + html_escaped(page.detail) +
         R"(</small>
</main>
<script>
document.getElementById("retry").addEventListener("click", () => location.reload());
addEventListener("keydown", (event) => { if (event.key === "F5") { event.preventDefault(); location.reload(); } });
</script>
</body></html>
)";
}

std::chrono::seconds RetrySchedule::next() {
  // Taken before the doubling, so the first call returns the starting delay. If that were 2 s,
  // calls would give 2, 4, 8 and so on, up to `longest`.
  const auto delay = next_;
  next_ = std::min(next_ * 2, longest);
  return delay;
}

CrashResponse CrashPolicy::on_end(ProcessEnd end, Clock::time_point now) {
  // Returns before last_crash_ is touched, so an end the program asked for does not make the next
  // crash count as a repeat.
  if (end == ProcessEnd::asked_by_program) return CrashResponse::nothing;
  // Must be worked out before last_crash_ is overwritten, or the difference would be zero. A crash
  // exactly repeat_window after the last one is not a repeat.
  const bool again = last_crash_ && now - *last_crash_ < repeat_window;
  last_crash_ = now;
  if (end == ProcessEnd::out_of_memory || again) return CrashResponse::show_problem_page;
  return CrashResponse::reload;
}

}  // namespace pelto
