#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace pelto {

// What a phone gives the site's pages beyond the web's defaults (sharing, the launcher's badge, the
// clipboard's pictures) is offered by the program's code inside the page process, in the frames of
// the site alone, and asked for by messages to the program. Each message carries the origin of the
// frame that asked, as the engine gives it, and its arguments as JSON text.
//
// Whether a frame of origin `frame_origin`, in a page whose top document is of origin `top_origin`,
// gets them: only the site itself (the origin of the main window's start address), in a page of
// the site; not another site's frame inside a site page, not a site frame inside another site's
// page, not the program's local pages, and not a frame without an origin ("about:blank", "data:").
// The page process decides it before a page's script runs, and the program again for each message,
// since the page may have gone elsewhere by the time its message arrives.
bool frame_gets_site_abilities(std::string_view frame_origin, std::string_view top_origin, std::string_view site_origin,
                               std::string_view local_origin);

// The program's answer to a message: the value its promise resolves with, or the name of the
// DOMException it rejects with ("NotAllowedError", "AbortError") and a message.
std::string site_ability_value(const nlohmann::json& value);
std::string site_ability_refusal(std::string_view exception_name, std::string_view message);

}  // namespace pelto
