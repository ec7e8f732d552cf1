// The local page resolver: any request address names a file, and a small bundle always answers.
#include <brotli/encode.h>

#include <map>
#include <string>
#include <vector>

#include "core/bridge/local_bundle.hpp"
#include "fuzz_input.hpp"

namespace {

std::string brotli(std::string_view text) {
  // Brotli writes into a buffer of fixed capacity, so the string starts at the worst-case size and
  // is cut to the real length afterwards.
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  // Holds the capacity going in and the number of bytes written coming out.
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

struct Bundle {
  std::map<std::string, std::string> texts{
      {"/index.html", "<!DOCTYPE html><p>home</p>"},
      {"/styles.css", "p { color: red }"},
      {"/docs/index.html", "<html><body>docs</body></html>"},
      {"/assets/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/caf\xC3\xA9.txt", "accented name"},
  };
  std::vector<std::string> compressed;
  std::vector<pelto::BundleEntry> entries;

  Bundle() {
    for (const auto& [key, text] : texts) compressed.push_back(brotli(text));
    std::size_t i = 0;
    // A second pass, because growing the vector may move its strings and invalidate views of them.
    // Both passes walk the same sorted map, so index i pairs each key with its own bytes:
    // compressed[0] belongs to /assets/logo.svg.
    for (const auto& [key, text] : texts) entries.push_back({key, compressed[i++]});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and reused, so later runs do not compress the files again.
  static const Bundle bundle;
  const std::string_view request = fuzz::text_of(data, size);
  const std::string path = pelto::bundle_request_path(request);
  fuzz::require(!path.empty(), "the path is never empty");
  fuzz::require(fuzz::is_utf8(path), "the path is UTF-8");

  const auto response = pelto::resolve_bundle_request(bundle.entries, request);
  fuzz::require(response.has_value(), "a bundle with an index page answers every request");
  fuzz::require(!response->content_type.empty(), "every answer has a type");
  bool known = false;
  // Compares with the uncompressed texts, so the body must come back already decompressed. Which
  // of the files answered is not checked.
  for (const auto& [key, text] : bundle.texts) known = known || response->body == text;
  fuzz::require(known, "the body is one of the files");
  return 0;
}
