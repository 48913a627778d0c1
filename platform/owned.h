// Inside the platform only: the C toolkit's objects owned as C++ owns
// memory, each freed by its own function when its owner goes, whether the
// code returns or an exception passes.
#pragma once

#include <memory>

// A deleter that calls Free: std::unique_ptr<T, TFreedBy<Free>>.
template <auto Free>
struct TFreedBy {
  template <class T>
  void operator()(T* Object) const {
    Free(Object);
  }
};

template <class T, auto Free>
using TOwned = std::unique_ptr<T, TFreedBy<Free>>;
