// Whether the compiler keeps a call that reads memory through a small view
// object inside the loop that calls it. GCC 14's interprocedural mod/ref
// analysis marks Matches below as reading no memory and calls it once for
// the whole loop, so Find misses the entry; the container readers walk
// catalogues in just this way. Exits 0 when the loop is compiled right.
struct TMaybe {
  unsigned Value;
  bool Has;
};
inline bool operator==(TMaybe Maybe, unsigned Value) {
  return Maybe.Has && Maybe.Value == Value;
}

struct TView {
  const unsigned char* Data;
  unsigned long Size;
  // A little-endian number of Width bytes at At, when it lies inside.
  TMaybe Number(unsigned long At, int Width) const {
    if (!(At <= Size && static_cast<unsigned long>(Width) <= Size - At)) return {0, false};
    unsigned value = 0;
    for (int i = Width - 1; i >= 0; --i) value = value << 8 | Data[At + static_cast<unsigned long>(i)];
    return {value, true};
  }
};

// A catalogue entry of a 6912-byte code file at 16384.
__attribute__((noinline)) static bool Matches(const TView& Entry) {
  return Entry.Number(8, 1) == 67u && Entry.Number(9, 2) == 16384u &&
         Entry.Number(11, 2) == 6912u;
}

#if defined(__clang__)
__attribute__((noinline))
#else
__attribute__((noipa))
#endif
int Find(const unsigned char* Entries, unsigned long Count) {
  for (unsigned long i = 0; i < Count; ++i) {
    const TView entry{Entries + i * 14, 14};
    if (Matches(entry)) return static_cast<int>(i);
  }
  return -1;
}

int main() {
  unsigned char entries[14 * 3] = {};
  unsigned char* third = entries + 14 * 2;
  third[8] = 'C';
  third[9] = 0x00, third[10] = 0x40;  // 16384
  third[11] = 0x00, third[12] = 0x1B;  // 6912
  return Find(entries, 3) == 2 ? 0 : 1;
}
