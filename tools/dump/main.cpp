#include <cstdio>

int main() {
  std::fprintf(stderr, "corvanta-dump: not built yet\n");
  return 2;
}
