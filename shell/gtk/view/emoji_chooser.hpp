#pragma once

namespace pelto {

// GTK's emoji chooser (Ctrl+. in a text field of the page, which the engine offers) is 432 px wide
// at its narrowest: its row of ten section buttons asks that much. A popover cannot reach past its
// window, so in a 412 px window the last sections and a column of emoji were cut off. Slimmer
// section buttons let it fit the 400 px minimum; the emoji themselves keep their size, and the
// chooser shows fewer of them on a line. Applied once for the process, from the first view on.
void fit_emoji_chooser_to_narrow_windows();

}  // namespace pelto
