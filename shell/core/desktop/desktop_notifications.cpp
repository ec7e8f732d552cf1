#include "core/desktop/desktop_notifications.hpp"

#include <algorithm>

#include "core/utf8.hpp"

namespace pelto {

NotificationLedger::Shown NotificationLedger::show(const std::string& tag) {
  Orders orders;
  if (!tag.empty()) {
    auto earlier = std::find_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.from_page && e.tag == tag; });
    if (earlier != entries_.end()) {
      // Not answered yet, it cannot be named: its answer, when it comes, closes it instead.
      orders.replaces_id = earlier->id;
      orders.forget.push_back(earlier->key);
      entries_.erase(earlier);
    }
  }
  const Key key = next_key_++;
  entries_.push_back({key, true, tag});
  return {key, std::move(orders)};
}

NotificationLedger::Key NotificationLedger::announce() {
  const Key key = next_key_++;
  entries_.push_back({key, false, {}});
  return key;
}

NotificationLedger::Orders NotificationLedger::answered(Key key, ServerId id) {
  Orders orders;
  auto entry = find_key(key);
  if (entry == entries_.end()) {
    // Replaced or closed by the page before the service answered: it must not stay on the desktop,
    // unless the id now belongs to a notification still followed (a replacement keeps the id).
    if (id != 0 && find_id(id) == entries_.end()) orders.close_on_service.push_back(id);
    return orders;
  }
  entry->id = id;
  if (entry->closing) {
    // Its flush has passed already, waiting for this id.
    if (id != 0) orders.close_on_service.push_back(id);
    orders.forget.push_back(key);
    entries_.erase(entry);
  }
  return orders;
}

NotificationLedger::Orders NotificationLedger::page_closed(Key key) {
  Orders orders;
  auto entry = find_key(key);
  if (entry == entries_.end() || !entry->from_page) return orders;
  entry->closing = true;
  if (!flush_scheduled_) {
    flush_scheduled_ = true;
    orders.schedule_flush = true;
  }
  return orders;
}

NotificationLedger::Orders NotificationLedger::flush() {
  flush_scheduled_ = false;
  Orders orders;
  // One the service has not answered for yet stays until its answer brings the id.
  std::erase_if(entries_, [&](const Entry& e) {
    if (!e.closing || e.id == 0) return false;
    orders.close_on_service.push_back(e.id);
    orders.forget.push_back(e.key);
    return true;
  });
  return orders;
}

NotificationLedger::Orders NotificationLedger::action_invoked(ServerId id) {
  Orders orders;
  auto entry = find_id(id);
  // A notification the page closed already has no handler left to run.
  if (entry != entries_.end() && entry->from_page && !entry->closing) orders.click = entry->key;
  return orders;
}

NotificationLedger::Orders NotificationLedger::closed_by_service(ServerId id) {
  Orders orders;
  auto entry = find_id(id);
  if (entry == entries_.end()) return orders;
  // The page hears of it once: not when it closed the notification itself.
  if (entry->from_page && !entry->closing)
    orders.close_on_page.push_back(entry->key);
  else
    orders.forget.push_back(entry->key);
  entries_.erase(entry);
  return orders;
}

std::list<NotificationLedger::Entry>::iterator NotificationLedger::find_key(Key key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

std::list<NotificationLedger::Entry>::iterator NotificationLedger::find_id(ServerId id) {
  // Notifications the service has not answered for yet have no id to match.
  if (id == 0) return entries_.end();
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
}

std::string notification_text(std::string_view text, std::size_t max_characters) {
  if (max_characters == 0) return {};
  std::size_t cut = 0;  // the end of the characters kept beside the ellipsis
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    if (characters == max_characters - 1) cut = at;
    if (characters == max_characters) return std::string(text.substr(0, cut)) + "…";
    at += utf8::next(text, at).length;
  }
  return std::string(text);
}

}  // namespace pelto
