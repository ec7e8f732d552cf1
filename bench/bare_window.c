/* The baseline for the start-up and memory benchmark: a GTK window of the program's size with one
 * WebKitWebView and nothing else. The options switch on, one at a time, what the program adds to a
 * bare view, so that the benchmark can price each of them; without options it is the bare window.
 * With --sandbox alone it is the fair floor of the program's start-up: the program runs its pages
 * in the engine's sandbox too, and the sandbox costs each start time and memory of its own.
 *
 *   bare_window [--sandbox] [--profile] [--cookies] [--autoplay]
 *               [--user-agent UA] [--script FILE]...
 *               [--cache-model viewer|document|browser] [--memory-limit MB] [--memory-poll S]
 *               [--memory-thresholds CONSERVATIVE,STRICT] URL
 *
 * The memory options try the engine's own memory settings for the soak benchmark: the cache model,
 * and the memory pressure settings of the web and network processes (the limit in MB, how often the
 * footprint is checked, and the fractions of the limit where caches are released).
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static void add_script(WebKitUserContentManager* content, const char* path) {
  gchar* source = NULL;
  if (!g_file_get_contents(path, &source, NULL, NULL)) {
    fprintf(stderr, "bare_window: cannot read %s\n", path);
    return;
  }
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_free(source);
}

static WebKitCacheModel cache_model_named(const char* name) {
  if (!strcmp(name, "viewer")) return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
  if (!strcmp(name, "document")) return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  return WEBKIT_CACHE_MODEL_WEB_BROWSER;
}

int main(int argc, char** argv) {
  gboolean sandbox = FALSE, profile = FALSE, cookies = FALSE, autoplay = FALSE;
  const char* user_agent = NULL;
  const char* url = NULL;
  const char* cache_model = NULL;
  WebKitMemoryPressureSettings* memory = NULL;
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();

  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--sandbox")) sandbox = TRUE;
    else if (!strcmp(argv[i], "--profile")) profile = TRUE;
    else if (!strcmp(argv[i], "--cookies")) cookies = TRUE;
    else if (!strcmp(argv[i], "--autoplay")) autoplay = TRUE;
    else if (!strcmp(argv[i], "--user-agent") && i + 1 < argc) user_agent = argv[++i];
    else if (!strcmp(argv[i], "--script") && i + 1 < argc) add_script(content, argv[++i]);
    else if (!strcmp(argv[i], "--cache-model") && i + 1 < argc) cache_model = argv[++i];
    else if (!strncmp(argv[i], "--memory-", 9) && i + 1 < argc) {
      if (!memory) memory = webkit_memory_pressure_settings_new();
      const char* option = argv[i] + 9;
      const char* value = argv[++i];
      if (!strcmp(option, "limit")) webkit_memory_pressure_settings_set_memory_limit(memory, atoi(value));
      else if (!strcmp(option, "poll")) webkit_memory_pressure_settings_set_poll_interval(memory, atof(value));
      else if (!strcmp(option, "thresholds")) {
        /* The strict one first: the engine refuses a conservative fraction above the strict one. */
        const char* comma = strchr(value, ',');
        if (comma) webkit_memory_pressure_settings_set_strict_threshold(memory, atof(comma + 1));
        webkit_memory_pressure_settings_set_conservative_threshold(memory, atof(value));
      }
    } else url = argv[i];
  }
  if (!url) {
    fprintf(stderr, "usage: bare_window [options] URL\n");
    return 2;
  }

  /* The network process takes its settings from the first data manager made after this call. */
  if (memory) webkit_website_data_manager_set_memory_pressure_settings(memory);

  /* A profile in folders of its own, laid out as the program lays out its own. */
  WebKitWebContext* context;
  if (profile || cookies || memory) {
    /* Without --profile the engine's default folders, as the default context has them. */
    gchar* data = g_build_filename(g_get_user_data_dir(), profile || cookies ? "bare_window" : "webkitgtk", NULL);
    gchar* cache = g_build_filename(g_get_user_cache_dir(), profile || cookies ? "bare_window" : "webkitgtk", NULL);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
    if (cookies) {
      gchar* file = g_build_filename(data, "cookies.sqlite", NULL);
      webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), file,
                                                   WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
      g_free(file);
    }
    context = g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, "memory-pressure-settings",
                           memory, NULL);
    g_object_unref(manager);
    g_free(data);
    g_free(cache);
  } else {
    context = g_object_ref(webkit_web_context_get_default());
  }
  if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
  if (cache_model) webkit_web_context_set_cache_model(context, cache_model_named(cache_model));

  WebKitSettings* settings = webkit_settings_new();
  if (user_agent) webkit_settings_set_user_agent(settings, user_agent);
  WebKitWebsitePolicies* policies = autoplay ? webkit_website_policies_new_with_policies(
                                                   "autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL)
                                             : webkit_website_policies_new();

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 412, 628);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "website-policies", policies, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
