/*
 * Reads the clipboard through GTK's asynchronous requests: first the offered targets, then the
 * text or picture that those targets make worth asking for. Each request carries its state on the
 * heap, and the C callback takes that state into a unique_ptr, so it is freed when the callback
 * returns. A contents read chains up to three requests, targets, text and picture, over one shared
 * record and answers at the end of the chain.
 */
#include "gtk/view/clipboard_contents.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/bridge/clipboard_pictures.hpp"

namespace pelto {
namespace {

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

std::vector<std::string> target_names(GdkAtom* atoms, int count) {
  std::vector<std::string> names;
  // GTK passes null atoms when it got no targets, which gives an empty list. gdk_atom_name returns
  // a new string, freed here after the copy.
  for (int i = 0; atoms && i < count; ++i) names.emplace_back(GCharPtr(gdk_atom_name(atoms[i])).get());
  return names;
}

struct PictureAsked {
  ClipboardPictureChoice choice;
  PictureRead done;
};

// The picture's bytes as the page gets them: as offered, or decoded and saved as PNG.
GBytesPtr picture_bytes(GtkSelectionData* selection, const ClipboardPictureChoice& choice) {
  const int length = selection ? gtk_selection_data_get_length(selection) : -1;
  // A missing selection or a failed transfer counts as -1 and is refused along with 0 before the
  // cast to an unsigned size.
  if (length <= 0 || static_cast<std::size_t>(length) > largest_clipboard_picture) return nullptr;
  if (!choice.convert) return GBytesPtr(g_bytes_new(gtk_selection_data_get_data(selection), length));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gtk_selection_data_get_pixbuf(selection));
  if (!pixbuf) return nullptr;
  gchar* saved = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &saved, &size, "png", nullptr, nullptr)) return nullptr;
  // Held before the size check, so a PNG that came out too large is freed on return. The limit is
  // checked again because the PNG can be bigger than the bytes that were offered.
  GCharPtr held(saved);
  if (size > largest_clipboard_picture) return nullptr;
  return GBytesPtr(g_bytes_new_take(held.release(), size));
}

void read_picture_of(const std::vector<std::string>& targets, bool png_only, PictureRead done) {
  auto choice = choose_clipboard_picture(targets, png_only);
  if (!choice) return done("", nullptr);
  const GdkAtom target = gdk_atom_intern(choice->target.c_str(), FALSE);
  gtk_clipboard_request_contents(
      clipboard(), target,
      +[](GtkClipboard*, GtkSelectionData* selection, gpointer data) {
        std::unique_ptr<PictureAsked> asked(static_cast<PictureAsked*>(data));
        GBytesPtr bytes = picture_bytes(selection, asked->choice);
        // The type is settled before the bytes are moved away, and stays empty whenever there are
        // none.
        const std::string type = bytes ? asked->choice.type : "";
        asked->done(type, std::move(bytes));
      },
      new PictureAsked{std::move(*choice), std::move(done)});
}

void request_targets(std::function<void(std::vector<std::string> targets)> then) {
  using Then = std::function<void(std::vector<std::string>)>;
  gtk_clipboard_request_targets(
      clipboard(),
      +[](GtkClipboard*, GdkAtom* atoms, int count, gpointer data) {
        std::unique_ptr<Then> next(static_cast<Then*>(data));
        (*next)(target_names(atoms, count));
      },
      new Then(std::move(then)));
}

struct ContentsAsked {
  bool picture;
  ContentsRead done;
  std::optional<std::string> text;
};

}  // namespace

void read_clipboard_picture(bool png_only, PictureRead done) {
  request_targets([png_only, done = std::move(done)](std::vector<std::string> targets) mutable {
    read_picture_of(targets, png_only, std::move(done));
  });
}

void read_clipboard_contents(bool picture, ContentsRead done) {
  // Shared because every later step needs it and a std::function must be copyable. The text waits
  // here until the picture step has ended too.
  auto asked = std::make_shared<ContentsAsked>(ContentsAsked{picture, std::move(done), std::nullopt});
  request_targets([asked](std::vector<std::string> targets) {
    auto then_picture = [asked, targets] {
      if (!asked->picture) return asked->done(std::move(asked->text), nullptr);
      read_picture_of(targets, true, [asked](const std::string&, GBytesPtr png) {
        asked->done(std::move(asked->text), std::move(png));
      });
    };
    std::vector<GdkAtom> atoms;
    for (const auto& name : targets) atoms.push_back(gdk_atom_intern(name.c_str(), FALSE));
    // Without a text target the text request is skipped, and the text stays nullopt.
    if (!gtk_targets_include_text(atoms.data(), static_cast<int>(atoms.size()))) return then_picture();
    using Then = std::function<void(const char*)>;
    gtk_clipboard_request_text(
        clipboard(),
        +[](GtkClipboard*, const char* text, gpointer data) {
          std::unique_ptr<Then> next(static_cast<Then*>(data));
          (*next)(text);
        },
        new Then([asked, then_picture](const char* text) {
          // Null means the text could not be had. It stays nullopt, which differs from an empty
          // string.
          if (text) asked->text = text;
          then_picture();
        }));
  });
}

}  // namespace pelto
