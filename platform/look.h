// The platform's fixed sizes and words, each written once, with its unit.
#pragma once

#include <string_view>

// Text is sized in pixels, as the windows are laid out: the same whatever
// the screen's dpi or the user's font size.
// An image control's lines of text: a 32-character line fits a 256-pixel
// picture from x = 25 with room to spare.
inline constexpr int kTextPixelSize = 12;
// A button's caption: about the toolkit's default size at 96 dpi, and whole
// inside a 26-pixel button in any theme.
inline constexpr int kCaptionPixelSize = 13;

// The error report's own words (the error's text comes from the system).
inline constexpr std::string_view kReportTitle = "Error";
inline constexpr std::string_view kReportAdvice =
    "OK goes on with what has been done so far; Abort ends the program.";
inline constexpr std::string_view kReportCodeLabel = "Error code ";
inline constexpr std::string_view kReportUnknownError = "Unknown error.";
inline constexpr const char* kReportAbortButton = "_Abort";
inline constexpr const char* kReportOkButton = "_OK";
