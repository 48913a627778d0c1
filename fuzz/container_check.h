// What every container fuzzer checks of any reader's answer.
#pragma once

#include <cstdlib>

#include "containers.h"
#include "screen.h"

namespace container_check {

inline void Require(bool Holds) {
  if (!Holds) std::abort();
}

// Any found screen is a screen file's bytes, and nothing is found without
// a reason.
inline void CheckFound(const containers::TFound& Found) {
  Require(Found.HasScreen() == Found.Why.empty());
  if (Found.HasScreen()) Require(screen::IsAScreenFilesLength(Found.Screen.size()));
}

}  // namespace container_check
