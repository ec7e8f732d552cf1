#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelto {

// The unread count a page shows at the start of its title, as sites commonly do: "(3) Inbox"
// gives 3, "(99+) Inbox" gives 99. A title without such a count gives nullopt.
std::optional<std::uint32_t> title_unread_count(std::string_view title);

}  // namespace pelto
