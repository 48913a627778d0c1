// The thumbnailer's input named as a path. No file, no toolkit.
#pragma once

#include <optional>
#include <string>

namespace thumbnail {

// INPUT as a path: a path stays as it is; a file:// URI becomes its path,
// with %XX escapes decoded. Empty for any other URI or a malformed escape.
std::optional<std::string> PathOf(const std::string& Input);

}  // namespace thumbnail
