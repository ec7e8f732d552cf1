/*
 * Checks how a request address is turned into a bundled file and its content type. Requests run
 * against the shipped pages or against a bundle compressed here with Brotli. The address is cut
 * and decoded to a path, the lookup also tries an ".html" suffix and a directory's index page, and
 * it ends at the root "/index.html" when nothing else fits. The type then follows from the
 * extension and the leading bytes. Further tables test path reading, sniffing and the choice of
 * type on their own, and the last tests look at the shipped pages themselves.
 */
#include "core/bridge/local_bundle.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bridge/content_type.hpp"
#include "test_pages_bundle.hpp"

namespace {

using namespace std::string_literals;

// The "s" suffix keeps the whole literal: without it the string would end at the first zero byte,
// before "IHDR".
const std::string png_bytes = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// Compresses a text in one call, as the entries of a made bundle need it.
std::string brotli(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes written, which is why
  // the string is cut to it afterwards.
  std::size_t size = out.size();
  EXPECT_EQ(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                  text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                  reinterpret_cast<std::uint8_t*>(out.data())),
            BROTLI_TRUE);
  out.resize(size);
  return out;
}

// A shipped page as it lies in the source tree.
std::string read_page(std::string_view key) {
  // Binary mode keeps CR LF as it is on platforms that translate line ends; the pages are compared
  // byte for byte.
  std::ifstream in(std::string(QUENLO_BUNDLE_ROOT) + std::string(key), std::ios::binary);
  EXPECT_TRUE(in) << key;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

using Files = std::map<std::string, std::string>;

// A bundle built in the test: plain texts by key, plus entries whose bytes are given raw.
class MadeBundle {
 public:
  // Texts are compressed, raw entries are stored untouched so that a test can supply a damaged
  // stream. The entries are made in a separate loop after stored_ is complete, because a growing
  // vector moves its strings and would invalidate views taken earlier.
  explicit MadeBundle(Files texts, Files raw = {}) : texts_(std::move(texts)) {
    for (const auto& [key, text] : texts_) stored_.emplace_back(key, brotli(text));
    for (auto& [key, bytes] : raw) stored_.emplace_back(key, std::move(bytes));
    for (const auto& [key, bytes] : stored_) entries_.push_back({key, bytes});
  }
  std::span<const pelto::BundleEntry> entries() const { return entries_; }
  // Gives the uncompressed text to compare a response with. A key that was given raw is not in
  // texts_, so asking for it throws.
  const std::string& text(const std::string& key) const { return texts_.at(key); }

 private:
  Files texts_;
  std::vector<std::pair<std::string, std::string>> stored_;
  std::vector<pelto::BundleEntry> entries_;
};

// The first half of a valid stream: the decoder runs out of input before the stream ends, so the
// entry exists but cannot be read.
std::string truncated_stream() {
  const std::string whole = brotli("a long enough text that its compressed form has several bytes");
  return whole.substr(0, whole.size() / 2);
}

// Built at the first call and kept until the program ends, so the span from entries() stays valid
// for every test. "/broken" is damaged while "/broken.html" is sound, which lets a row show that
// the lookup goes on after a failed decode.
const MadeBundle& made_bundle() {
  static const MadeBundle bundle(
      Files{
          {"/index.html", "<!DOCTYPE html><p>made home</p>"},
          {"/docs/index.html", "<html><body>docs</body></html>"},
          {"/broken.html", "<p>the page next to the broken entry</p>"},
          {"/run.sh", "#!/bin/sh\necho hi\n"},
          {"/logo.bin", png_bytes},
          {"/notes.txt", "plain words"},
          {"/data.json", "{\"a\": 1}"},
          {"/caf\xC3\xA9.txt", "accented name"},
      },
      Files{{"/broken", truncated_stream()}});
  return bundle;
}

// Picks the bundle a row is resolved against and also where its expected bytes come from: the
// source tree or the texts given to MadeBundle.
enum class Pages { shipped, made };

// The name becomes part of the GoogleTest name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct ResolveCase {
  const char* name;
  Pages pages;
  std::string_view request;
  std::string served;  // key of the file whose bytes come back
  std::string_view type;
};

// GoogleTest finds this by the type of its argument and shows the request when a row fails.
void PrintTo(const ResolveCase& c, std::ostream* out) { *out << '"' << c.request << '"'; }

class ResolveBundle : public testing::TestWithParam<ResolveCase> {};

// For shipped pages the expected bytes are read from the source tree and not from the bundle, so a
// bundle that no longer agrees with its sources fails here too.
TEST_P(ResolveBundle, ServesFileAndType) {
  const ResolveCase& c = GetParam();
  const auto bundle = c.pages == Pages::shipped ? test_pages::local_bundle() : made_bundle().entries();
  const auto response = pelto::resolve_bundle_request(bundle, c.request);
  // ASSERT ends the test here, because the lines below dereference the optional.
  ASSERT_TRUE(response.has_value());
  const std::string expected = c.pages == Pages::shipped ? read_page(c.served) : made_bundle().text(c.served);
  EXPECT_EQ(response->body, expected);
  EXPECT_EQ(response->content_type, c.type);
}

// A request without a file of its own still gets an answer. "/docs" is served from
// "/docs/index.html", "/index" from "/index.html", and "/settings/profile" ends at the root page.
// In "/main.js#a?b" the "?" belongs to the fragment, so both are cut and "/main.js" remains.
INSTANTIATE_TEST_SUITE_P(
    Requests, ResolveBundle,
    testing::Values(
        ResolveCase{"Root", Pages::shipped, "quenlo://localhost/", "/index.html", "text/html"},
        ResolveCase{"BareOrigin", Pages::shipped, "quenlo://localhost", "/index.html", "text/html"},
        ResolveCase{"RootPathOnly", Pages::shipped, "/", "/index.html", "text/html"},
        ResolveCase{"QueryAndFragmentIgnored", Pages::shipped, "quenlo://localhost/index.html?x=1#frag",
                    "/index.html", "text/html"},
        ResolveCase{"FragmentBeforeQuestionMark", Pages::shipped, "/main.js#a?b", "/main.js",
                    "text/javascript"},
        ResolveCase{"OneTrailingSlashDropped", Pages::shipped, "quenlo://localhost/styles.css/",
                    "/styles.css", "text/css"},
        ResolveCase{"EscapedDot", Pages::shipped, "quenlo://localhost/styles%2Ecss", "/styles.css",
                    "text/css"},
        ResolveCase{"EscapedSlash", Pages::shipped, "/assets%2fpelto.svg", "/assets/pelto.svg",
                    "image/svg+xml"},
        ResolveCase{"HtmlSuffix", Pages::shipped, "/index", "/index.html", "text/html"},
        ResolveCase{"NoFileNoExtension", Pages::shipped, "/settings/profile", "/index.html", "text/html"},
        ResolveCase{"ShellLogo", Pages::shipped, "/assets/pelto.svg", "/assets/pelto.svg", "image/svg+xml"},
        ResolveCase{"ScriptLogo", Pages::shipped, "quenlo://localhost/assets/javascript.svg",
                    "/assets/javascript.svg", "image/svg+xml"},
        ResolveCase{"Script", Pages::shipped, "/main.js", "/main.js", "text/javascript"},
        // The type follows the requested path, the bytes are the placeholder page's.
        ResolveCase{"MissingSvg", Pages::shipped, "/assets/missing.svg", "/index.html", "image/svg+xml"},
        ResolveCase{"MissingSvgWithInvalidUtf8", Pages::shipped, "/%FF%C0.svg", "/index.html",
                    "image/svg+xml"},
        // The placeholder's own bytes are sniffed as HTML, which beats the ".css" extension.
        ResolveCase{"MissingStyleSheet", Pages::shipped, "/missing.css", "/index.html", "text/html"},
        ResolveCase{"BadEscapes", Pages::shipped, "/%zz%4", "/index.html", "text/html"},
        ResolveCase{"BrokenEntryFallsThrough", Pages::made, "/broken", "/broken.html", "text/html"},
        ResolveCase{"DirectoryIndex", Pages::made, "/docs", "/docs/index.html", "text/html"},
        ResolveCase{"DirectoryIndexTrailingSlash", Pages::made, "/docs/", "/docs/index.html", "text/html"},
        ResolveCase{"RepeatedSlashesAndDotParts", Pages::made, "//docs/.//index.html", "/docs/index.html",
                    "text/html"},
        ResolveCase{"SniffedImageBeatsExtension", Pages::made, "/logo.bin", "/logo.bin", "image/png"},
        ResolveCase{"SniffedScriptBeatsUnknownExtension", Pages::made, "/run.sh", "/run.sh",
                    "text/x-shellscript"},
        ResolveCase{"TextByExtension", Pages::made, "/notes.txt", "/notes.txt", "text/plain"},
        ResolveCase{"JsonByExtension", Pages::made, "/data.json?x", "/data.json", "application/json"},
        ResolveCase{"Utf8Name", Pages::made, "quenlo://localhost/caf%C3%a9.txt", "/caf\xC3\xA9.txt",
                    "text/plain"}),
    [](const testing::TestParamInfo<ResolveCase>& row) { return std::string(row.param.name); });

// The root page is the last resort, so without it a miss has no answer at all, while a file that
// is present is still served.
TEST(ResolveBundleFallback, NothingWithoutUsableIndexPage) {
  const MadeBundle no_index(Files{{"/styles.css", "body {}"}});
  EXPECT_EQ(pelto::resolve_bundle_request(no_index.entries(), "/styles.css")->body, "body {}");
  EXPECT_FALSE(pelto::resolve_bundle_request(no_index.entries(), "/missing").has_value());
  EXPECT_FALSE(pelto::resolve_bundle_request(no_index.entries(), "/").has_value());

  // An index page that cannot be decoded counts as none.
  const MadeBundle broken_index(Files{}, Files{{"/index.html", truncated_stream()}});
  EXPECT_FALSE(pelto::resolve_bundle_request(broken_index.entries(), "/").has_value());
}

// The text decodes in full, but "junk" is left over after the stream. The entry is then passed
// over and the root page answers, so the lookup must check that all input was used.
TEST(ResolveBundleFallback, StreamWithTrailingBytesCountsAsMissing) {
  const MadeBundle bundle(Files{{"/index.html", "<p>home</p>"}},
                          Files{{"/extra.txt", brotli("text") + "junk"}});
  EXPECT_EQ(pelto::resolve_bundle_request(bundle.entries(), "/extra.txt")->body, "<p>home</p>");
}

// The request can be a view because the rows pass literals; the path owns its text, since some
// rows join it from several replacement characters.
struct PathCase {
  std::string_view request;
  std::string path;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.request << '"'; }

class BundleRequestPath : public testing::TestWithParam<PathCase> {};

// The result has no leading "/", and an empty path is given as "index.html".
TEST_P(BundleRequestPath, CutsDecodesAndTrims) {
  EXPECT_EQ(pelto::bundle_request_path(GetParam().request), GetParam().path);
}

// U+FFFD, the replacement character, in UTF-8.
const std::string fffd = "\xEF\xBF\xBD";

// A "%" counts as an escape only with two hex digits after it. In "/%%41" the first "%" is
// followed by "%4" and stays, then "%41" gives "A", so the result is "%A". E2 82 is the start of a
// valid character and is replaced as one part, whereas A0 can never follow ED, so ED A0 80 gives
// three replacements.
INSTANTIATE_TEST_SUITE_P(
    Paths, BundleRequestPath,
    testing::Values(PathCase{"quenlo://localhost", "index.html"},
                    PathCase{"quenlo://localhost/?a#b", "index.html"},
                    PathCase{"quenlo://localhost/dir/sub/", "dir/sub"},
                    // Only slashes, written or escaped, name the root like an empty path.
                    PathCase{"quenlo://localhost//", "index.html"}, PathCase{"///", "index.html"},
                    PathCase{"/%2F", "index.html"}, PathCase{"/%2F%2F/?x", "index.html"},
                    PathCase{"https://m.example.test:8443/a.css", "a.css"},
                    // The trailing "/" is dropped before decoding, so an escaped one stays.
                    PathCase{"/styles.css%2F", "styles.css/"}, PathCase{"/a/%3F?x", "a/?"},
                    PathCase{"/a%20b%41", "a bA"}, PathCase{"/100%", "100%"}, PathCase{"/%4", "%4"},
                    PathCase{"/%zz", "%zz"}, PathCase{"/%%41", "%A"}, PathCase{"/%C3%A9", "\xC3\xA9"},
                    PathCase{"/%F0%9F%98%80", "\xF0\x9F\x98\x80"}, PathCase{"/%FF", fffd},
                    PathCase{"/\xFF", fffd},
                    // Each maximal ill-formed part becomes one replacement character.
                    PathCase{"/%E2%82x", fffd + "x"}, PathCase{"/%C0%AF", fffd + fffd},
                    PathCase{"/%ED%A0%80", fffd + fffd + fffd},
                    PathCase{"/%F4%90%80%80", fffd + fffd + fffd + fffd}, PathCase{"/%F0%9F%98", fffd}));

// An empty type means that the bytes are not recognised, which leaves the choice to the caller; it
// is not a default type.
struct SniffCase {
  const char* name;
  std::string bytes;
  std::optional<std::string_view> type;
};

// Prints the name, since many rows hold binary bytes that would be unreadable in a message.
void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }

class SniffContentType : public testing::TestWithParam<SniffCase> {};

TEST_P(SniffContentType, RecognisesLeadingBytes) {
  EXPECT_EQ(pelto::sniff_content_type(GetParam().bytes), GetParam().type);
}

// A tar header has its marker at offset 257, behind the file name and other fields, so a sniffer
// must see at least 262 bytes to know it. The rest of the 512-byte block stays zero.
std::string tar_header() {
  std::string header(512, '\0');
  header.replace(0, 8, "file.txt");
  header.replace(257, 5, "ustar");
  return header;
}

// Some formats share their first bytes and differ further in: "RIFF" is WebP or Wave by the four
// letters at offset 8, and after "ftyp" the brand tells "isom" from "avif". HTML may follow white
// space, a "#!" may not. "<p" alone is refused because the character that ends the tag name is
// missing, and "BM" needs more than its two letters. The "ftyp" literals are split so that the hex
// escape before them does not take in the "f".
INSTANTIATE_TEST_SUITE_P(
    Signatures, SniffContentType,
    testing::Values(
        SniffCase{"Png", png_bytes, "image/png"},
        SniffCase{"Jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
        SniffCase{"Gif", "GIF89a\1\0\1\0", "image/gif"},
        SniffCase{"WebP", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
        SniffCase{"Wave", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
        SniffCase{"Bmp", "BM\x3A\0\0\0\0\0\0\0\x36\0\0\0"s, "image/bmp"},
        SniffCase{"Icon", "\0\0\1\0\1\0\x10\x10"s, "image/vnd.microsoft.icon"},
        SniffCase{"Mp4",
                  "\0\0\0\x18"
                  "ftypisom\0\0\2\0"s,
                  "video/mp4"},
        SniffCase{"Avif",
                  "\0\0\0\x1C"
                  "ftypavif\0\0\0\0"s,
                  "image/avif"},
        SniffCase{"WebM", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s, "video/webm"},
        SniffCase{"Pdf", "%PDF-1.7\n", "application/pdf"},
        SniffCase{"Zip", "PK\3\4\x14\0"s, "application/zip"},
        SniffCase{"Gzip", "\x1F\x8B\x08\0"s, "application/gzip"},
        SniffCase{"Tar", tar_header(), "application/x-tar"},
        SniffCase{"Woff2", "wOF2\0\1\0\0"s, "font/woff2"},
        SniffCase{"Wasm", "\0asm\1\0\0\0"s, "application/wasm"},
        SniffCase{"Doctype", "<!DOCTYPE html>\r\n<html>", "text/html"},
        SniffCase{"HtmlAfterSpaceAnyCase", " \t\r\n<HtMl lang=\"en\">", "text/html"},
        SniffCase{"Comment", "<!-- note -->", "text/html"}, SniffCase{"Script", "<script>", "text/html"},
        SniffCase{"Paragraph", "<p>hi</p>", "text/html"},
        SniffCase{"Xml", "<?xml version=\"1.0\"?><a/>", "text/xml"},
        SniffCase{"Shebang", "#!/bin/sh\n", "text/x-shellscript"},
        // Near misses: a tag name must end where the opener ends, a script marker must come first.
        SniffCase{"LongerTagName", "<htmlx>", std::nullopt}, SniffCase{"UnknownTag", "<bogus>", std::nullopt},
        SniffCase{"OpenerAtEnd", "<p", std::nullopt},
        SniffCase{"IndentedShebang", " #!/bin/sh", std::nullopt}, SniffCase{"CutPng", "\x89PN", std::nullopt},
        SniffCase{"TextStartingWithBM", "BM is a text", std::nullopt},
        SniffCase{"StyleSheet", ".row { display: flex; }", std::nullopt},
        SniffCase{"PlainText", "plain words", std::nullopt}, SniffCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<SniffCase>& row) { return std::string(row.param.name); });

// Three steps in a fixed order: an ".svg" path decides at once, even over PNG bytes; then
// recognised bytes win, so "page.css" holding "<html>" is HTML; the extension comes last.
TEST(ContentTypeFor, SvgByExtensionThenSniffThenExtension) {
  struct Case {
    std::string_view path;
    std::string content;
    std::string_view type;
  };
  // The content "x" matches no signature, so in those rows the extension decides, and an unknown
  // one gives "text/html". "archive.tar.gz" is judged by "gz", and in "v1.2/notes" the part after
  // the last "." is "2/notes", which is no known extension either.
  const std::vector<Case> cases{
      {"pic.svg", png_bytes, "image/svg+xml"},
      {"a/page.svg", "<html>", "image/svg+xml"},
      {"page.css", "<html>", "text/html"},
      {"data.bin", png_bytes, "image/png"},
      {"run", "#!/bin/sh", "text/x-shellscript"},
      {"a.css", "x", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "x", "text/csv"},
      {"a.html", "x", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.js", "x", "text/javascript"},
      {"a.mjs", "x", "text/javascript"},
      {"a.json", "x", "application/json"},
      {"a.jsonld", "x", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.rtf", "x", "application/rtf"},
      {"a.txt", "x", "text/plain"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.wasm", "x", "text/html"},
      {"archive.tar.gz", "x", "text/html"},
      {"README", "x", "text/html"},
      // Without a ".", the whole path is the extension; with one, only what follows the last.
      {"css", "x", "text/css"},
      {"v1.2/notes", "x", "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pelto::content_type_for(c.path, c.content), c.type) << c.path;
  }
}

// Resolves each entry by its own key and compares it with the source file, then checks the text
// byte by byte. Tabs and lone line ends fail, and so does a byte from 0x80 up, whether char is
// signed or not.
TEST(ShippedPages, AreTheFiveFilesAsCrLfAscii) {
  std::set<std::string_view> keys;
  for (const pelto::BundleEntry& entry : test_pages::local_bundle()) {
    keys.insert(entry.path);
    const auto response = pelto::resolve_bundle_request(test_pages::local_bundle(), entry.path);
    ASSERT_TRUE(response.has_value()) << entry.path;
    const std::string& text = response->body;
    EXPECT_EQ(text, read_page(entry.path));
    ASSERT_TRUE(text.ends_with("\r\n")) << entry.path;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const bool printable = c >= 0x20 && c < 0x7F;
      // Each half of a line end must have its partner beside it; the index checks come first so
      // that neither end of the text is overrun.
      const bool crlf = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                        (c == '\n' && i > 0 && text[i - 1] == '\r');
      ASSERT_TRUE(printable || crlf) << entry.path << " byte " << i;
    }
  }
  // Comparing whole sets reports a missing page as well as an extra one.
  EXPECT_EQ(keys, (std::set<std::string_view>{"/index.html", "/styles.css", "/main.js", "/assets/pelto.svg",
                                              "/assets/javascript.svg"}));
}

// The script looks its elements up by id; every one it names must be on the page.
TEST(ShippedPages, ScriptFindsItsElementsOnThePage) {
  const std::string page = read_page("/index.html");
  const std::string script = read_page("/main.js");
  // The raw string needs its own delimiter "re", because the pattern contains a quote right after
  // a closing parenthesis, which would end a plain one. The group captures the id without its "#".
  const std::regex selector(R"re(querySelector\("#([\w-]+)"\))re");
  int found = 0;
  // A default-constructed iterator marks the end of the matches.
  for (std::sregex_iterator it(script.begin(), script.end(), selector), end; it != end; ++it, ++found) {
    EXPECT_NE(page.find("id=\"" + (*it)[1].str() + "\""), std::string::npos) << (*it)[1];
  }
  // Guards the loop: if the script looked its elements up in another form, the pattern would match
  // nothing and the checks above would pass without testing anything.
  EXPECT_EQ(found, 3);
  // Both references are compared as written, so a change of quotes or of the leading "/" fails
  // here.
  EXPECT_NE(page.find(R"(href="styles.css")"), std::string::npos);
  EXPECT_NE(page.find(R"(src="/main.js")"), std::string::npos);
}

}  // namespace
