/*
 * Pins three rules for the context menu: which of the engine's items stay, when saving is offered
 * for an address, and when a link may be opened in the browser. Each test runs a table of inputs
 * through one function and names the failing row. The last rule depends on the page as well as the
 * link.
 */
#include "core/view/context_menu.hpp"

#include <gtest/gtest.h>

namespace pelto {
namespace {

TEST(ContextMenuRules, DropsItemsThatLeadNowhereInOneWindow) {
  using I = EngineMenuItem;
  // Opening a link in place stays, as does any item the engine reports as other; those that need a
  // new window, the engine's own downloads and the inspector go.
  const std::pair<I, bool> cases[] = {
      {I::open_link, true},
      {I::other, true},
      {I::open_link_in_new_window, false},
      {I::download_link, false},
      {I::open_image_in_new_window, false},
      {I::download_image, false},
      {I::open_frame_in_new_window, false},
      {I::open_video_in_new_window, false},
      {I::open_audio_in_new_window, false},
      {I::download_video, false},
      {I::download_audio, false},
      {I::inspect_element, false},
  };
  for (const auto& [item, kept] : cases) EXPECT_EQ(keeps_menu_item(item), kept) << static_cast<int>(item);
}

TEST(ContextMenuRules, OffersToSaveWhatTheSiteServesOrItsPageMade) {
  // The scheme decides, in any letter case: http, https, data and blob are offered. An address
  // without a scheme is refused, so a relative one must be resolved before asking.
  const std::pair<const char*, bool> cases[] = {
      {"https://m.quenlo.com/media/picture.jpg", true},
      {"HTTP://elsewhere.example/file.pdf", true},
      {"data:image/png;base64,iVBORw0KGgo=", true},
      {"blob:https://m.quenlo.com/0f1e2d3c", true},
      {"mailto:someone@example.com", false},
      {"tel:+123", false},
      {"javascript:save()", false},
      {"file:///home/user/notes.txt", false},
      {"quenlo://localhost/assets/logo.png", false},
      {"about:blank", false},
      {"/relative/picture.jpg", false},
      {"", false},
  };
  for (const auto& [address, offered] : cases) EXPECT_EQ(offers_save_as(address), offered) << address;
}

TEST(ContextMenuRules, OffersTheBrowserOnlyForWebLinksToAnotherOrigin) {
  // Origins are compared by scheme, host and port. On the same host, http against https or port
  // 8443 against the default makes another origin, while letter case, a user name, the path and
  // the fragment do not. The link must be http or https, but the page need not be, as the last row
  // shows.
  const struct {
    const char* link;
    const char* page;
    bool offered;
  } cases[] = {
      {"https://elsewhere.example/a", "https://m.quenlo.com/#/", true},
      {"http://elsewhere.example/", "https://m.quenlo.com/", true},
      {"HTTPS://Elsewhere.Example/", "https://m.quenlo.com/", true},
      {"https://m.quenlo.com/post/1", "https://m.quenlo.com/#/", false},
      {"https://M.Quenlo.com/post/1", "https://m.quenlo.com/#/", false},
      {"http://m.quenlo.com/post/1", "https://m.quenlo.com/", true},  // another origin: not the app's
      {"https://m.quenlo.com:8443/", "https://m.quenlo.com/", true},
      {"https://user@m.quenlo.com/", "https://m.quenlo.com/", false},
      {"mailto:someone@example.com", "https://m.quenlo.com/", false},
      {"tel:+123", "https://m.quenlo.com/", false},
      {"javascript:alert(1)", "https://m.quenlo.com/", false},
      {"file:///etc/passwd", "https://m.quenlo.com/", false},
      {"quenlo://localhost/index.html", "https://m.quenlo.com/", false},
      {"ftp://files.example/", "https://m.quenlo.com/", false},
      {"", "https://m.quenlo.com/", false},
      {"https://elsewhere.example/", "quenlo://localhost/index.html", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(offers_open_in_browser(c.link, c.page), c.offered) << c.link << " on " << c.page;
}

}  // namespace
}  // namespace pelto
