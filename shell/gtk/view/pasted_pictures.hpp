#pragma once

#include <deque>
#include <memory>
#include <string>

#include "gtk/base/glib_ptr.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef union _GdkEvent GdkEvent;

namespace pelto {

class PageProcessChannel;

// A paste into a page of the site (Ctrl+V, Shift+Insert, the context menu's Paste) with a picture
// on the clipboard: the program reads the picture first and hands it to the page process, whose
// paste event then shows it as a file; then the paste goes on as the engine does it, once. The key
// waits for the read, and the keys typed meanwhile wait behind it, in their order. Other pages, and
// a clipboard without a picture, paste as the engine does.
class PastedPictures {
 public:
  PastedPictures(WebKitWebView* view, PageProcessChannel& channel, std::string site_origin,
                 std::string local_origin);
  ~PastedPictures();
  PastedPictures(const PastedPictures&) = delete;
  PastedPictures& operator=(const PastedPictures&) = delete;

 private:
  struct HeldKeyFree {
    void operator()(GdkEvent* event) const;
  };
  using HeldKey = std::unique_ptr<GdkEvent, HeldKeyFree>;

  struct KeySeen {
    int type;
    unsigned time;
    unsigned keycode;
    unsigned keyval;
    bool operator==(const KeySeen&) const = default;
  };

  bool key(GdkEvent* event);
  void passed(const GdkEvent* event);
  void paste_from_menu();
  void read(bool for_held_key);
  void picture_read(unsigned reading, const std::string& type, GBytesPtr bytes);
  void deliver_held(bool first_is_paste);
  bool in_site_page() const;

  WebKitWebView* view_;
  PageProcessChannel& channel_;
  std::string site_origin_;
  std::string local_origin_;
  std::deque<HeldKey> held_;    // keys that wait for the read, the paste key first
  std::deque<KeySeen> passed_;  // the last keys that went to the engine
  unsigned reading_ = 0;        // the read under way, 0 when none
  unsigned reads_ = 0;
  bool for_held_key_ = false;  // the read is for the first held key, not the context menu
  unsigned give_up_ = 0;       // stops waiting for a clipboard owner that does not answer
  unsigned delivering_ = 0;    // the next held key goes to the engine
  bool passing_ = false;       // a held key goes to the engine
  std::shared_ptr<PastedPictures*> alive_;
};

}  // namespace pelto
