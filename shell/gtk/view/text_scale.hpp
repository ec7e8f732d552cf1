#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace pelto {

// The engine zooms the whole page by the desktop's text scale (Xft.dpi on X11, GNOME's text
// scaling factor on Wayland): at 125 % a 412 px window lays the site out 329 CSS px wide, below
// the 360 px phone layouts are made for. Scaled as text only, a page keeps its window's width and
// its words grow by the desktop's factor, as the program's own widgets do.
//
// The engine moves its scale from the page to the text when the view's "zoom-text-only" setting
// turns on; a view made with the setting on already (a popup, which shares its opener's settings)
// keeps its whole page zoomed, so it gets settings of its own, the opener's in all else.
//
// The engine zooms the page again whenever it learns the desktop's font resolution anew: when the
// desktop's text scale changes, and where this process has no GL display, as its first page process
// starts. Each time, the view moves the zoom to the text.
void scale_text_only(WebKitWebView* view);

}  // namespace pelto
