#include "geometry/window_geometry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "core/store_text.hpp"

namespace quenlo {

// Readable failures for the plan table.
std::ostream& operator<<(std::ostream& out, const RestorePlan& plan) {
  // Indexed by the enumerator's number, so the names must stand in the order of the enum and a new
  // action needs a name here too.
  static constexpr const char* kNames[] = {"nothing", "fullscreen", "size_then_center", "size_then_position"};
  return out << kNames[static_cast<int>(plan.action)] << " size " << plan.size.width << "x"
             << plan.size.height << " at " << plan.position.x << "," << plan.position.y
             << (plan.maximize ? " maximized" : "");
}

}  // namespace quenlo

namespace {

using nlohmann::json;
using quenlo::PhysicalPosition;
using quenlo::PhysicalRect;
using quenlo::PhysicalSize;
using quenlo::RestorePlan;
using Action = RestorePlan::Action;

// Sizes are unsigned and positions signed, so they saturate at different limits: 4294967295 for a
// width, 2147483647 for a coordinate.
constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr auto kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr auto kI32Min = std::numeric_limits<std::int32_t>::min();

struct RestoreCase {
  const char* name;
  const char* fullscreen;  // stored texts; nullptr when the key is absent
  const char* size;
  const char* position;
  // Rows that write {} expect a default plan, which stands for restoring nothing.
  RestorePlan expected;
};

// Keeps two cases apart: a null pointer gives an empty optional, an absent key, while the text
// "null" gives an optional that holds a JSON null, a present but malformed entry.
std::optional<json> entry(const char* text) {
  if (text == nullptr) return std::nullopt;
  return json::parse(text);
}

// Most rows need this entry, since without a valid fullscreen flag the size and position are not
// looked at.
constexpr const char* kFalse = R"({"fullscreen":false})";
constexpr const char* kTrue = R"({"fullscreen":true})";
// The plan when neither size nor position is usable: 800 by 600, centered. The position stays at
// 0,0 because a centered plan has none to apply.
constexpr RestorePlan kDefaultCentered{Action::size_then_center, {800, 600}, {0, 0}};

// Halves round away from zero, so 412.5 becomes 413 and -3.5 becomes -4. Values outside the range
// are clamped: -5 gives 0, 1e10 gives 4294967295. The test for the origin comes before rounding,
// which is why x = 0.4 is still placed, at 0, while -0.0 counts as the origin and centers.
const RestoreCase kRestoreCases[] = {
    {"empty store", nullptr, nullptr, nullptr, {}},
    {"no fullscreen entry", nullptr, R"({"width":412,"height":628})", R"({"x":340,"y":120})", {}},
    {"fullscreen only wins",
     R"({"fullscreen":true})",
     R"({"width":412,"height":628})",
     R"({"x":340,"y":120})",
     {Action::fullscreen, {}, {}}},
    {"defaults", kFalse, nullptr, nullptr, kDefaultCentered},
    {"stored geometry",
     kFalse,
     R"({"width":412,"height":628})",
     R"({"x":340,"y":120})",
     {Action::size_then_position, {412, 628}, {340, 120}}},
    {"origin means center",
     kFalse,
     R"({"width":412,"height":628})",
     R"({"x":0,"y":0})",
     {Action::size_then_center, {412, 628}, {}}},
    {"origin as fractions", kFalse, nullptr, R"({"x":0.0,"y":-0.0})", kDefaultCentered},
    {"near origin is placed",
     kFalse,
     nullptr,
     R"({"x":0.4,"y":0})",
     {Action::size_then_position, {800, 600}, {0, 0}}},
    {"rounding and saturation",
     kFalse,
     R"({"width":412.5,"height":1e10})",
     R"({"x":-3.5,"y":3e9})",
     {Action::size_then_position, {413, kU32Max}, {-4, kI32Max}}},
    {"negative size",
     kFalse,
     R"({"width":-5,"height":18446744073709551615})",
     nullptr,
     {Action::size_then_center, {0, kU32Max}, {}}},
    {"extra members ignored",
     R"({"fullscreen":false,"maximized":true})",
     R"({"width":1,"height":2,"depth":3})",
     R"({"x":5,"y":6,"z":7})",
     {Action::size_then_position, {1, 2}, {5, 6}}},
    // Malformed "window_fullscreen": as if absent, nothing is restored.
    {"fullscreen not an object", "true", nullptr, nullptr, {}},
    {"fullscreen null", "null", nullptr, nullptr, {}},
    {"fullscreen member missing", "{}", nullptr, nullptr, {}},
    {"fullscreen member a number", R"({"fullscreen":1})", nullptr, nullptr, {}},
    {"fullscreen member a string", R"({"fullscreen":"false"})", nullptr, nullptr, {}},
    // Malformed size or position: that entry takes its default, as a whole.
    {"size an array",
     kFalse,
     "[412,628]",
     R"({"x":5,"y":6})",
     {Action::size_then_position, {800, 600}, {5, 6}}},
    {"size member missing",
     kFalse,
     R"({"width":412})",
     R"({"x":5,"y":6})",
     {Action::size_then_position, {800, 600}, {5, 6}}},
    {"size member a string", kFalse, R"({"width":412,"height":"628"})", nullptr, kDefaultCentered},
    {"size null", kFalse, "null", nullptr, kDefaultCentered},
    {"position member missing",
     kFalse,
     R"({"width":412,"height":628})",
     R"({"x":5})",
     {Action::size_then_center, {412, 628}, {}}},
    {"position member null", kFalse, nullptr, R"({"x":5,"y":null})", kDefaultCentered},
    {"position a string", kFalse, nullptr, R"("5,6")", kDefaultCentered},
};

TEST(GeometryRestore, DecidesFromTheStoredEntries) {
  for (const auto& c : kRestoreCases) {
    SCOPED_TRACE(c.name);
    // Work areas, the maximized entry and the placing flag are left at their defaults, under which
    // a stored position is used wherever it lies.
    EXPECT_EQ(quenlo::plan_restore(entry(c.fullscreen), entry(c.size), entry(c.position)), c.expected);
  }
}

TEST(GeometryRestore, CentersAPositionWhoseTitleBarNoWorkAreaHolds) {
  // Covers x from 0 to 1920 and y from 28 to 1080, as if a panel took the top 28 rows.
  const std::vector<PhysicalRect> one = {{0, 28, 1920, 1052}};
  const auto plan_on = [&](const char* position) {
    return quenlo::plan_restore(entry(kFalse), entry(R"({"width":412,"height":628})"), entry(position), one);
  };
  EXPECT_EQ(plan_on(R"({"x":340,"y":120})"), (RestorePlan{Action::size_then_position, {412, 628}, {340, 120}}));
  // x = 2000 lies beyond the right edge at 1920. Only the position is given up; the stored size is
  // still used.
  EXPECT_EQ(plan_on(R"({"x":2000,"y":100})"), (RestorePlan{Action::size_then_center, {412, 628}, {}}));
  EXPECT_EQ(plan_on(R"({"x":100,"y":-40})"), (RestorePlan{Action::size_then_center, {412, 628}, {}}));
}

TEST(GeometryRestore, MaximizesOverTheSizeAndPlacesNothingWhereTheCompositorPlaces) {
  const char* size = R"({"width":412,"height":628})";
  const char* position = R"({"x":340,"y":120})";
  const std::vector<PhysicalRect> one = {{0, 28, 1920, 1052}};
  struct Case {
    const char* name;
    const char* fullscreen;
    const char* maximized;
    // False for the Wayland rows: the size still applies, but a stored position must turn into a
    // centered plan.
    bool places_windows;
    RestorePlan expected;
  };
  // Maximizing is added to the normal size and position, not used in their place, so the plan
  // still carries 412 by 628. Full screen drops all three.
  const Case cases[] = {
      {"X11, maximized", kFalse, R"({"maximized":true})", true,
       {Action::size_then_position, {412, 628}, {340, 120}, true}},
      {"X11, not maximized", kFalse, R"({"maximized":false})", true,
       {Action::size_then_position, {412, 628}, {340, 120}, false}},
      {"Wayland: the position is never applied", kFalse, nullptr, false,
       {Action::size_then_center, {412, 628}, {}, false}},
      {"Wayland, maximized", kFalse, R"({"maximized":true})", false,
       {Action::size_then_center, {412, 628}, {}, true}},
      {"full screen wins over maximized", kTrue, R"({"maximized":true})", false, {Action::fullscreen, {}, {}, false}},
      {"maximized alone opens no restore", nullptr, R"({"maximized":true})", true, {}},
      {"maximized of another shape counts as not", kFalse, R"({"maximized":"yes"})", true,
       {Action::size_then_position, {412, 628}, {340, 120}, false}},
      {"maximized null", kFalse, "null", true, {Action::size_then_position, {412, 628}, {340, 120}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Size, position and work area are the same for all rows, so a difference between plans comes
    // from the flags alone.
    EXPECT_EQ(quenlo::plan_restore(entry(c.fullscreen), entry(size), entry(position), one, entry(c.maximized),
                                   c.places_windows),
              c.expected);
  }
}

TEST(GeometryRecord, MaximizedIsAFlagOfItsOwn) {
  EXPECT_EQ(quenlo::window_maximized_entry(true), (json{{"maximized", true}}));
  EXPECT_EQ(quenlo::window_maximized_entry(false), (json{{"maximized", false}}));
}

TEST(GeometryTitleBar, ReachableOnlyWithAGripOnSomeWorkArea) {
  const std::vector<PhysicalRect> one = {{0, 28, 1920, 1052}};
  // Two monitors side by side: the second starts at x = 1920, where the first ends, and reaches to
  // 3200.
  const std::vector<PhysicalRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}};
  struct Case {
    const char* name;
    PhysicalPosition top_left;
    std::uint32_t width;
    // A pointer lets the rows share the two lists above, which must outlive the table.
    const std::vector<PhysicalRect>* areas;
    bool reachable;
  };
  // The grip rows fix the limit at 32 pixels: a window at 1888 shows 1920 - 1888 = 32 of them and
  // passes, one at 1889 shows 31 and fails. A window only 10 wide passes when all of it is
  // visible. In the last row left edge plus width exceeds 32 bits, so a wrapped sum could wrongly
  // land on the screen.
  const Case cases[] = {
      {"inside one monitor", {340, 120}, 412, &one, true},
      {"on the second of two", {2000, 100}, 412, &two, true},
      {"across both", {1800, 100}, 412, &two, true},
      {"on a monitor that is gone", {2000, 100}, 412, &one, false},
      {"left of all monitors", {-1000, 100}, 412, &two, false},
      {"below all monitors", {100, 1100}, 412, &two, false},
      {"title bar above the top edge", {100, -40}, 412, &one, false},
      {"title bar partly under a top panel", {100, 10}, 412, &one, true},
      {"only a sliver at the top", {100, 1}, 412, &one, false},
      {"grip width just on screen", {1888, 100}, 412, &one, true},
      {"grip width just off screen", {1889, 100}, 412, &one, false},
      {"narrow window fully on screen", {1910, 100}, 10, &one, true},
      {"far coordinates do not overflow", {kI32Max, kI32Max}, kU32Max, &one, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quenlo::title_bar_reachable(c.top_left, c.width, *c.areas), c.reachable);
  }
  // With no work areas known there is nothing to judge by, so even a far-off position counts as
  // reachable.
  EXPECT_TRUE(quenlo::title_bar_reachable({-5000, -5000}, 412, {}));
}

TEST(GeometryEvents, ResizeRecordsTheSizeUnlessADimensionIsZero) {
  const auto size = quenlo::window_size_entry(PhysicalSize{412, 628});
  ASSERT_TRUE(size.has_value());
  EXPECT_TRUE((*size)["width"].is_number_unsigned());
  EXPECT_EQ(pelto::to_store_text(*size), "{\n  \"height\": 628,\n  \"width\": 412\n}");
  EXPECT_EQ(quenlo::window_size_entry(PhysicalSize{kU32Max, 1}),
            (json{{"height", 1}, {"width", 4294967295u}}));
  EXPECT_FALSE(quenlo::window_size_entry(PhysicalSize{0, 628}).has_value());
  EXPECT_FALSE(quenlo::window_size_entry(PhysicalSize{412, 0}).has_value());
  EXPECT_FALSE(quenlo::window_size_entry(PhysicalSize{1920, 1048}, true).has_value());

  EXPECT_EQ(pelto::to_store_text(quenlo::window_fullscreen_entry(true)), "{\n  \"fullscreen\": true\n}");
  EXPECT_EQ(quenlo::window_fullscreen_entry(false), (json{{"fullscreen", false}}));
}

TEST(GeometryEvents, MoveRecordsOnlyPositionsFromOneOneOn) {
  // The smallest position that is recorded. Both coordinates must be at least 1.
  EXPECT_EQ(quenlo::window_position_entry({1, 1}), (json{{"x", 1}, {"y", 1}}));
  EXPECT_EQ(quenlo::window_position_entry({kI32Max, 120}), (json{{"x", kI32Max}, {"y", 120}}));
  // One coordinate below 1 drops the entry. This includes -1920,100, which would be a valid place
  // on a monitor to the left of the main one.
  for (const PhysicalPosition position :
       {PhysicalPosition{0, 5}, PhysicalPosition{5, 0}, PhysicalPosition{-1920, 100},
        PhysicalPosition{100, -1}, PhysicalPosition{kI32Min, kI32Min}}) {
    EXPECT_FALSE(quenlo::window_position_entry(position).has_value()) << position.x << "," << position.y;
  }
}

TEST(GeometryEvents, RecordedEntriesRestoreTheSameGeometry) {
  // The entries go in directly, without text in between. A member name that differed between the
  // recording and the planning side would make planning fall back to 800 by 600 or to centering,
  // and the comparison would fail.
  const RestorePlan plan = quenlo::plan_restore(quenlo::window_fullscreen_entry(false),
                                               quenlo::window_size_entry(PhysicalSize{412, 628}),
                                               quenlo::window_position_entry(PhysicalPosition{340, 120}));
  EXPECT_EQ(plan, (RestorePlan{Action::size_then_position, {412, 628}, {340, 120}}));
}

}  // namespace
