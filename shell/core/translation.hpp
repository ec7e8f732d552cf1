#pragma once

// Words a person reads are looked up in the program's message catalogue with gettext, which is the
// C library's own: the program names its catalogue at start, so nothing here names it. Until then,
// and in tests, every text is its English original.
//
// The marks are GLib's, letter for letter, so that a file may include both this and <glib/gi18n.h>.
#include <libintl.h>

#define  _(String) gettext (String)
#define N_(String) (String)
