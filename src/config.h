// The viewer's fixed values and texts, each written once, with its unit.
#pragma once

#include <string_view>

// Where the message lines go in the picture: their top-left corner, pixels.
inline constexpr int kMessageLeft = 25;
inline constexpr int kMessageTop = 70;

// The two texts the viewer shows, in the picture, 32 characters each.
inline constexpr std::string_view kUsageText = " Sintaxi: KivSCR <nomarxiu.scr> ";
inline constexpr std::string_view kCannotOpenText = "  Arxiu no trobat o amb error.  ";
