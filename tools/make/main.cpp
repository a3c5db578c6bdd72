#include <cstdio>

int main() {
  std::fprintf(stderr, "corvanta-make: not built yet\n");
  return 2;
}
