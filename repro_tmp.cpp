/*
 * Reads the file named by the first argument and prints the SCL reader's screen size and reason.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include "containers.h"
int main(int, char** argv) {
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  auto r = containers::ScreenOfScl(b);
  std::printf("%zu %s\n", r.Screen.size(), r.Why.c_str());
}
