#include "core/view/page_recovery.hpp"

#include <algorithm>
#include <cmath>

#include "core/filled_text.hpp"
#include "core/translation.hpp"
#include "pelto_core_embedded.hpp"

namespace pelto {
namespace {

void append_html_escaped(std::string& out, std::string_view text) {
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
}

ProblemText named(std::string_view title, std::string_view message, std::string_view program_name) {
  // The words name the program where they say {program}: each sentence stays whole for translation.
  return {filled_text(title, {{"program", program_name}}), filled_text(message, {{"program", program_name}})};
}

}  // namespace

std::optional<ProblemText> load_problem_text(LoadFailure failure, bool network_available,
                                             std::string_view program_name) {
  switch (failure) {
    case LoadFailure::cancelled:
    case LoadFailure::handled_elsewhere:
      return std::nullopt;
    case LoadFailure::certificate:
      // Being offline does not explain a certificate the site did present.
      // Translators: {program} is the program's name, in this text and the next ones.
      return named(_("This connection is not secure"),
                   _("The site's certificate could not be verified, so {program} did not open it. "
                     "It will open once the site presents a valid certificate."),
                   program_name);
    default:
      break;
  }
  if (!network_available) {
    return named(_("You're offline"), _("{program} will load again when your computer is back online."),
                 program_name);
  }
  switch (failure) {
    case LoadFailure::host_not_found:
      return named(_("{program} can't be reached"),
                   _("The site's address could not be found. {program} will try again by itself."),
                   program_name);
    case LoadFailure::connection_refused:
      return named(_("{program} can't be reached"),
                   _("The site refused the connection. {program} will try again by itself."), program_name);
    case LoadFailure::connection_lost:
      return named(_("The connection was interrupted"),
                   _("The connection to the site was lost while loading. {program} will try again by itself."),
                   program_name);
    case LoadFailure::timed_out:
      return named(_("{program} is taking too long to answer"),
                   _("The site did not answer in time. {program} will try again by itself."), program_name);
    case LoadFailure::network_unreachable:
      return named(_("{program} can't be reached"),
                   _("Your network does not reach the site. {program} will try again by itself."), program_name);
    case LoadFailure::secure_connection:
      return named(_("{program} can't be reached"),
                   _("A secure connection to the site could not be made. {program} will try again by itself."),
                   program_name);
    default:
      return named(_("{program} can't be reached"),
                   _("Something went wrong on the way to the site. {program} will try again by itself."),
                   program_name);
  }
}

std::string load_failure_detail(LoadFailure failure, std::string_view host, std::string_view engine_text,
                                std::string_view address) {
  const char* reason = nullptr;
  switch (failure) {
    // Translators: {host} is the name or address of the computer the page is on, in this text and
    // the next ones; they stand in small print under the problem page's message.
    case LoadFailure::host_not_found: reason = _("No server named {host} was found."); break;
    case LoadFailure::connection_refused: reason = _("{host} refused the connection."); break;
    case LoadFailure::connection_lost: reason = _("The connection to {host} was closed."); break;
    case LoadFailure::timed_out: reason = _("{host} did not answer in time."); break;
    case LoadFailure::network_unreachable: reason = _("{host} cannot be reached from this network."); break;
    case LoadFailure::certificate: reason = _("The certificate of {host} was not accepted."); break;
    case LoadFailure::secure_connection: reason = _("No secure connection to {host} could be made."); break;
    default: break;
  }
  const std::string technical = std::string(engine_text) + " (" + std::string(address) + ")";
  if (!reason) return technical;
  // A page without a host name of its own is named by its address.
  const std::string who(host.empty() ? address : host);
  // Translators: {reason} is one of the sentences above; {details} is the web engine's own
  // description of the failure, in English, with the page's address.
  return filled_text(_("{reason} Technical details: {details}"),
                     {{"reason", filled_text(reason, {{"host", who}})}, {"details", technical}});
}

ProblemText crash_problem_text() {
  return {_("This page stopped working"), _("The page closed unexpectedly more than once. Reload it when you are ready.")};
}

std::string problem_page_html(const ProblemPage& page) {
  // Translators: the language of this translation as an HTML language tag ("de", "pt-BR").
  return fill_page_template(pages::problem(), {{"language", _("en")},
                                               {"title", page.text.title},
                                               {"message", page.text.message},
                                               {"button", page.button},
                                               {"detail", page.detail}});
}

std::string fill_page_template(std::string_view page_template,
                               std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(page_template.size());
  std::size_t at = 0;
  while (at < page_template.size()) {
    const auto open = page_template.find("{{", at);
    const auto close = open == std::string_view::npos ? open : page_template.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(page_template.substr(at, open - at));
    const auto name = page_template.substr(open + 2, close - open - 2);
    const auto value =
        std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
    if (value != values.end()) {
      append_html_escaped(out, value->second);
      at = close + 2;
    } else {
      // Not a name of ours: kept, and the search goes on after its first brace.
      out.append("{");
      at = open + 1;
    }
  }
  out.append(page_template.substr(std::min(at, page_template.size())));
  return out;
}

std::chrono::seconds RetrySchedule::next() {
  const auto delay = next_;
  next_ = std::min(next_ * 2, longest);
  return delay;
}

CrashResponse CrashPolicy::on_end(ProcessEnd end, Clock::time_point now) {
  if (end == ProcessEnd::asked_by_program) return CrashResponse::nothing;
  const bool again = last_crash_ && now - *last_crash_ < repeat_window;
  last_crash_ = now;
  if (end == ProcessEnd::out_of_memory || again) return CrashResponse::show_problem_page;
  return CrashResponse::reload;
}

void ReadingPlaces::scrolled(std::string_view uri, double x, double y) {
  // A page is at most a few million pixels long; the engine's own limit on a layout is far below this.
  constexpr double kFarthest = 1e9;
  const auto valid = [&](double v) { return std::isfinite(v) && v >= 0 && v <= kFarthest; };
  if (!valid(x) || !valid(y)) return;
  uri_ = uri;
  place_ = {x, y};
}

std::optional<ReadingPlace> ReadingPlaces::after_crash(std::string_view uri) const {
  if (uri.empty() || uri != uri_ || place_ == ReadingPlace{}) return std::nullopt;
  return place_;
}

}  // namespace pelto
