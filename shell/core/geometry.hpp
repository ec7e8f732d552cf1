#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace pelto {

// Client-area size in physical pixels.
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

// Outer top-left corner of a window in physical pixels.
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

// A monitor's work area (the part not taken by panels) in physical pixels.
struct PhysicalRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Any JSON number (unsigned, signed or fraction) as the nearest double; nullopt for other kinds.
std::optional<double> number_as_double(const nlohmann::json& value);
// Rounds halves away from zero, then saturates to 0..4294967295 (NaN gives 0).
std::uint32_t to_physical_extent(double value);
// Rounds halves away from zero, then saturates to the int32 range (NaN gives 0).
std::int32_t to_physical_coordinate(double value);

}  // namespace pelto
