#include "gtk/base/software_painting.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "core/software_gl.hpp"

namespace pelto {
namespace {

// The GL dispatch library's (libglvnd's) list of driver files, read once, at its first call.
constexpr const char* kDriverFiles = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr const char* kDriverFolders = "__EGL_VENDOR_LIBRARY_DIRS";
constexpr int kEglExtensions = 0x3055;  // EGL_EXTENSIONS
// The toolkit's GL switches, read once, when it parses its arguments.
constexpr const char* kToolkitGl = "GDK_GL";

// The dispatch library reads its (here empty) list of drivers at its first call of any kind.
void load_no_egl_driver() {
  if (g_getenv(kDriverFiles) || g_getenv(kDriverFolders)) return;
  // The engine links the dispatch library: looked up rather than linked again, so that an engine
  // built without it leaves this a no-op.
  using QueryString = const char* (*)(void* display, int name);
  auto query = reinterpret_cast<QueryString>(dlsym(RTLD_DEFAULT, "eglQueryString"));
  if (!query) return;
  g_setenv(kDriverFiles, "", TRUE);
  query(nullptr, kEglExtensions);
  g_unsetenv(kDriverFiles);
}

void switch_off_toolkit_gl() {
  if (g_getenv(kToolkitGl)) return;
  g_setenv(kToolkitGl, "disable", TRUE);
  gtk_parse_args(nullptr, nullptr);  // reads the switches; the display opens later
  g_unsetenv(kToolkitGl);
}

}  // namespace

bool composites_on_gpu() {
  static const bool gpu = !gl_is_software(graphics_devices());
  return gpu;
}

void keep_gl_drivers_out_of_this_process() {
  if (composites_on_gpu()) return;
  load_no_egl_driver();
  switch_off_toolkit_gl();
}

}  // namespace pelto
