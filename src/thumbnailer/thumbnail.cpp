/*
 * Turns the input argument into a local path: plain paths pass through untouched, while file URIs
 * lose scheme and host before one decoding pass.
 */
#include "thumbnail.h"

#include <string_view>

namespace thumbnail {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PathOf(const std::string& Input) {
  constexpr std::string_view kScheme = "file://";
  if (Input.find("://") == std::string::npos) return Input;
  if (Input.rfind(kScheme, 0) != 0) return std::nullopt;
  std::string rest = Input.substr(kScheme.size());
  if (rest.rfind("localhost/", 0) == 0)
    rest.erase(0, std::string_view("localhost").size());
  if (rest.empty() || rest.front() != '/') return std::nullopt;  // another host
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
    // Also refuses %00, since a zero byte would end the path early in c_str().
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    // Decoded text is not decoded again: %2541 gives %41, not A.
    i += 2;
  }
  return path;
}

}  // namespace thumbnail
