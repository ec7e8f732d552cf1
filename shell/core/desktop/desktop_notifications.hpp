#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Keeps track of the notifications handed to the desktop's notification service and decides what
// each event means for the service and for the pages.
//
// A notification gets a key of ours when it is shown; the service's id comes later, with its
// answer, and the page may close or replace the notification before that. So:
// - a notification with the tag of an earlier one replaces it on the desktop, named by its id
//   when the service has answered for it, and the earlier one is no longer followed;
// - a page's close is told to the service only when the loop is idle (flush), because the engine
//   also closes a notification right before showing its same-tag successor, which should take
//   its place instead of a close and a new one;
// - an answer for a notification that is no longer followed closes it on the service;
// - the user's click runs the page's click handler, the service's close runs its close handler.
// The program's own notifications (announce) have no page behind them: only the service's
// answers and closes concern them.
//
// The driver carries out the Orders each event returns, in the order their fields are listed.
class NotificationLedger {
 public:
  using Key = std::uint64_t;       // ours, from the moment a notification is shown; never 0
  using ServerId = std::uint32_t;  // the service's; 0 is never an id

  struct Orders {
    // Notify call of show(): the notification on the service it replaces, 0 for none.
    ServerId replaces_id = 0;
    // Bring the page's window forward, then run the page's click handler.
    std::optional<Key> click;
    // Tell the page its notification was closed; these are no longer followed.
    std::vector<Key> close_on_page;
    // Close these on the service.
    std::vector<ServerId> close_on_service;
    // No longer followed: let go of the page's notification without telling the page anything.
    std::vector<Key> forget;
    // Call flush() once the loop is idle.
    bool schedule_flush = false;

    friend bool operator==(const Orders&, const Orders&) = default;
  };

  struct Shown {
    Key key;
    Orders orders;
  };

  // A page's notification is about to be sent to the service. An empty tag replaces nothing.
  Shown show(const std::string& tag);
  // One of the program's own notifications is about to be sent: it replaces nothing.
  Key announce();
  // The service answered the Notify call of `key` with `id`.
  Orders answered(Key key, ServerId id);
  // The page closed the notification of `key`.
  Orders page_closed(Key key);
  // The loop is idle after a page's close: what the pages closed meanwhile goes to the service.
  Orders flush();
  // The user chose an action of the notification `id` on the desktop.
  Orders action_invoked(ServerId id);
  // The service closed the notification `id` (expired, dismissed, or asked to).
  Orders closed_by_service(ServerId id);

 private:
  struct Entry {
    Key key;
    bool from_page;
    std::string tag;
    ServerId id = 0;       // 0 until the service answers
    bool closing = false;  // the page closed it; the service is told at the next flush
  };

  std::list<Entry>::iterator find_key(Key key);
  std::list<Entry>::iterator find_id(ServerId id);

  Key next_key_ = 1;
  bool flush_scheduled_ = false;
  std::list<Entry> entries_;
};

// What a notification bubble shows of a title, one line, and of a text, a few lines: a page's
// text beyond that goes no further than the program, so that a title of a megabyte is not sent to
// the notification service whole.
inline constexpr std::size_t kNotificationSummaryLength = 256;
inline constexpr std::size_t kNotificationBodyLength = 1024;

// `text` cut to `max_characters` characters (code points), ending with "…" when it was longer,
// and never inside a character.
std::string notification_text(std::string_view text, std::size_t max_characters);

}  // namespace pelto
