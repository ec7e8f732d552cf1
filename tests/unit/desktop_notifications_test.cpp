/*
 * Feeds scripted lists of events to a NotificationLedger and checks, after each event, the orders
 * it gives back; a separate table test checks how notification_text shortens text. Small builder
 * functions make the events, and each event carries its expected orders, written with Expect. run
 * takes them in sequence through deliver, which calls the ledger method that fits the event and
 * returns the actual orders. The ledger keeps its state from one event to the next within a case,
 * so the place of an event in its list matters. An event written without orders expects the ledger
 * to order nothing.
 */
#include "core/desktop/desktop_notifications.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pelto {

// Readable failures: every order the ledger gave.
void PrintTo(const NotificationLedger::Orders& o, std::ostream* out) {
  // Skips empty lists, so a failure shows just the orders that were given, for example "{ replaces
  // 10 forget{ 1 } }".
  auto list = [&](const char* name, const auto& values) {
    if (values.empty()) return;
    *out << " " << name << "{";
    for (auto v : values) *out << " " << v;
    *out << " }";
  };
  *out << "{";
  // An id of 0 means that nothing is replaced, so it is not printed. The click is tested for
  // presence instead, so a click on key 0 would still show.
  if (o.replaces_id) *out << " replaces " << o.replaces_id;
  if (o.click) *out << " click " << *o.click;
  list("close_on_page", o.close_on_page);
  list("close_on_service", o.close_on_service);
  list("forget", o.forget);
  if (o.schedule_flush) *out << " schedule_flush";
  *out << " }";
}

}  // namespace pelto

namespace {

using pelto::NotificationLedger;
using Key = NotificationLedger::Key;
using ServerId = NotificationLedger::ServerId;
using Orders = NotificationLedger::Orders;

// The orders expected, named as the ledger names them.
class Expect {
 public:
  // Like the other setters, this changes the object and returns a copy of it. In
  // Expect().replaces(10).forget({1}), forget works on a copy that already holds the 10, so the
  // value to use is the one the whole chain returns.
  Expect replaces(ServerId id) {
    o_.replaces_id = id;
    return *this;
  }
  Expect click(Key key) {
    o_.click = key;
    return *this;
  }
  Expect close_on_page(std::vector<Key> keys) {
    o_.close_on_page = std::move(keys);
    return *this;
  }
  Expect close_on_service(std::vector<ServerId> ids) {
    o_.close_on_service = std::move(ids);
    return *this;
  }
  Expect forget(std::vector<Key> keys) {
    o_.forget = std::move(keys);
    return *this;
  }
  Expect schedule_flush() {
    o_.schedule_flush = true;
    return *this;
  }
  // Lets a finished chain be passed directly to the event builders, whose parameters are plain
  // Orders.
  operator Orders() const { return o_; }

 private:
  Orders o_;
};

// One thing that happens, and the orders the ledger must give for it.
struct Event {
  // The kind decides which of the fields below deliver reads; the rest keep their zero or empty
  // values.
  enum Kind { show, announce, answered, page_closed, flush, action, service_closed } kind;
  std::string tag;  // show
  Key key = 0;      // show, announce: the key it gets; answered, page_closed: whose
  ServerId id = 0;  // answered, action, service_closed
  Orders orders;
};

// The key is an expected result here, while answer and page_close pass theirs in. Cases expect
// keys to count up from 1 in the order of the shows.
Event shown(std::string tag, Key key, Orders orders = {}) {
  return {Event::show, std::move(tag), key, 0, orders};
}
// Takes no expected orders, because announce() gives back a key and nothing else.
Event announced(Key key) { return {Event::announce, {}, key, 0, {}}; }
Event answer(Key key, ServerId id, Orders orders = {}) { return {Event::answered, {}, key, id, orders}; }
Event page_close(Key key, Orders orders = {}) { return {Event::page_closed, {}, key, 0, orders}; }
Event flush(Orders orders = {}) { return {Event::flush, {}, 0, 0, orders}; }
Event user_action(ServerId id, Orders orders = {}) { return {Event::action, {}, 0, id, orders}; }
Event service_close(ServerId id, Orders orders = {}) { return {Event::service_closed, {}, 0, id, orders}; }

// Performs one event and returns the orders for run to compare. A wrong key is reported here
// without stopping the case.
Orders deliver(NotificationLedger& ledger, const Event& e) {
  switch (e.kind) {
    case Event::show: {
      auto shown = ledger.show(e.tag);
      EXPECT_EQ(shown.key, e.key);
      return shown.orders;
    }
    case Event::announce:
      EXPECT_EQ(ledger.announce(), e.key);
      return {};
    case Event::answered:
      return ledger.answered(e.key, e.id);
    case Event::page_closed:
      return ledger.page_closed(e.key);
    case Event::flush:
      return ledger.flush();
    case Event::action:
      return ledger.action_invoked(e.id);
    case Event::service_closed:
      return ledger.closed_by_service(e.id);
  }
  // Reached only if kind holds none of the listed values; it gives every path a return value.
  return {};
}

struct Case {
  const char* name;
  std::vector<Event> events;
};

// Starts each case with a new ledger, so keys begin at 1 again. A mismatch does not end the case,
// and later events may fail because of it: read the first failure first.
void run(const Case& c) {
  SCOPED_TRACE(c.name);
  NotificationLedger ledger;
  for (std::size_t i = 0; i < c.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(deliver(ledger, c.events[i]), c.events[i].orders);
  }
}

// A click leaves the notification followed, so 11 can be clicked twice, while a close by the
// service ends it and later events for 10 match nothing. Id 0 must match nothing even while key 1
// still waits for its answer. In the last case the answers come in reverse order, so they must be
// paired by key.
TEST(NotificationLedger, TheUsersClickAndDismissalReachThePage) {
  const Case cases[] = {
      {"clicked, then dismissed on the desktop",
       {shown("", 1), answer(1, 10), user_action(10, Expect().click(1)),
        service_close(10, Expect().close_on_page({1})), user_action(10), service_close(10)}},
      {"ids the ledger never gave out, or not yet, match nothing",
       {shown("", 1), user_action(0), service_close(0), user_action(99), service_close(99), answer(1, 10),
        user_action(10, Expect().click(1))}},
      {"each notification answers for itself",
       {shown("a", 1), shown("b", 2), answer(2, 11), answer(1, 10), user_action(11, Expect().click(2)),
        service_close(10, Expect().close_on_page({1})), user_action(11, Expect().click(2))}},
  };
  for (const auto& c : cases) run(c);
}

// The successor takes over the service's id, here 10, and the old key is forgotten. In the third
// case the close of key 1 is still pending when key 2 takes id 10, so the flush must order
// nothing: closing 10 then would take down the new notification. Empty tags never match each
// other, as keys 3 and 4 show.
TEST(NotificationLedger, TheSameTagReplacesTheEarlierNotification) {
  const Case cases[] = {
      {"an answered one is replaced by its id, and the service keeps the id",
       {shown("chat", 1), answer(1, 10), shown("chat", 2, Expect().replaces(10).forget({1})), answer(2, 10),
        user_action(10, Expect().click(2)), service_close(10, Expect().close_on_page({2}))}},
      {"other tags and no tag replace nothing",
       {shown("chat", 1), answer(1, 10), shown("mail", 2), shown("", 3), shown("", 4), answer(4, 13),
        shown("chat", 5, Expect().replaces(10).forget({1}))}},
      {"the engine closes the earlier one right before its successor: the successor takes its place",
       {shown("chat", 1), answer(1, 10), page_close(1, Expect().schedule_flush()),
        shown("chat", 2, Expect().replaces(10).forget({1})), flush(), answer(2, 10),
        user_action(10, Expect().click(2))}},
      {"a tag whose notification the service closed starts afresh",
       {shown("chat", 1), answer(1, 10), service_close(10, Expect().close_on_page({1})), shown("chat", 2)}},
  };
  for (const auto& c : cases) run(c);
}

// A page's close is only noted, and the service is asked at the flush. The first close asks for a
// flush; further ones before it, even a repeated close of key 2, add neither a second request nor
// a second id. A flush already asked for may find nothing left to do, as after a dismissal on the
// desktop, and must then give no orders.
TEST(NotificationLedger, APagesCloseReachesTheServiceWhenTheLoopIsIdle) {
  const Case cases[] = {
      {"closed by the page, then flushed",
       {shown("", 1), answer(1, 10), page_close(1, Expect().schedule_flush()),
        flush(Expect().close_on_service({10}).forget({1})), user_action(10), service_close(10)}},
      {"one flush carries every close before it; the next close asks for another",
       {shown("", 1), shown("", 2), answer(1, 10), answer(2, 11), page_close(1, Expect().schedule_flush()),
        page_close(2), page_close(2), flush(Expect().close_on_service({10, 11}).forget({1, 2})), shown("", 3),
        answer(3, 12), page_close(3, Expect().schedule_flush())}},
      {"between the close and the flush, a click has no handler to run",
       {shown("", 1), answer(1, 10), page_close(1, Expect().schedule_flush()), user_action(10),
        flush(Expect().close_on_service({10}).forget({1}))}},
      {"dismissed on the desktop before the flush: the page is not told twice, the service not asked",
       {shown("", 1), answer(1, 10), page_close(1, Expect().schedule_flush()),
        service_close(10, Expect().forget({1})), flush()}},
      {"a close of one no longer followed changes nothing",
       {shown("", 1), answer(1, 10), service_close(10, Expect().close_on_page({1})), page_close(1), flush()}},
  };
  for (const auto& c : cases) run(c);
}

// Until the answer comes there is no id to close or replace. So the flush keeps key 1, and its
// answer closes 10 and forgets the key. A replaced key was forgotten when its successor was shown,
// so its late answer only closes 10. In the last case both answers name 10, which key 2 still
// uses, so closing it would remove a live notification.
TEST(NotificationLedger, AnAnswerThatComesTooLateClosesWhatItNames) {
  const Case cases[] = {
      {"closed by the page before the answer: the flush waits, the answer closes it",
       {shown("", 1), page_close(1, Expect().schedule_flush()), flush(),
        answer(1, 10, Expect().close_on_service({10}).forget({1})), flush()}},
      {"replaced before the answer: the successor replaces nothing, the answer closes the first",
       {shown("chat", 1), shown("chat", 2, Expect().forget({1})), answer(2, 11),
        answer(1, 10, Expect().close_on_service({10})), user_action(11, Expect().click(2))}},
      {"an answer naming a notification still followed closes nothing",
       {shown("chat", 1), shown("chat", 2, Expect().forget({1})), answer(2, 10), answer(1, 10),
        user_action(10, Expect().click(2))}},
  };
  for (const auto& c : cases) run(c);
}

// With no page to tell, the service's close gives only a forget and no close_on_page, and
// page_close does not even ask for a flush.
TEST(NotificationLedger, TheProgramsOwnNotificationsHaveNoPageBehindThem) {
  const Case cases[] = {
      {"followed until the service closes it, with nothing to click or close on a page",
       {announced(1), answer(1, 10), user_action(10), page_close(1), flush(),
        service_close(10, Expect().forget({1}))}},
  };
  for (const auto& c : cases) run(c);
}

// The limit counts the ellipsis too: "Ada replied" has 11 characters, so a limit of 10 keeps 9 and
// adds "…". A limit of 1 leaves room for the ellipsis alone, and 0 for nothing.
TEST(NotificationText, IsCutToWhatABubbleShowsAndNeverInsideACharacter) {
  const struct {
    std::string text;
    std::size_t max;
    std::string shown;
  } cases[] = {
      {"Ada replied", 20, "Ada replied"},
      {"Ada replied", 11, "Ada replied"},
      {"Ada replied", 10, "Ada repli…"},
      {"Ada replied", 1, "…"},
      {"Ada replied", 0, ""},
      {"", 5, ""},
      // Characters, not bytes: two-, three- and four-byte ones count one each and stay whole.
      {"Über", 4, "Über"},
      {"Übersicht", 4, "Übe…"},
      {"日本語のテキスト", 3, "日本…"},
      {"😀😀😀😀", 3, "😀😀…"},
      {std::string(2'000'000, 'x'), 256, std::string(255, 'x') + "…"},
  };
  for (const auto& c : cases) {
    // The message quotes at most 40 bytes of the input, which with the limit is enough to tell the
    // rows apart.
    EXPECT_EQ(pelto::notification_text(c.text, c.max), c.shown) << c.text.substr(0, 40) << " to " << c.max;
  }
}

}  // namespace
