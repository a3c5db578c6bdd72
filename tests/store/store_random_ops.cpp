// Database-shaped random store operations (support/database_shaped_ops.h) over many seeds, by
// hand: a longer soak than the unit tests run.
//
// usage: store_random_ops SEEDS OPS [FIRST_SEED]
// Prints the first failure of each failing seed and a summary; exits 1 when a seed failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/database_shaped_ops.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SEEDS OPS [FIRST_SEED]\n", argv[0]);
    return 2;
  }
  const int seeds = std::atoi(argv[1]);
  const int ops = std::atoi(argv[2]);
  const int first = argc > 3 ? std::atoi(argv[3]) : 1;
  int failed = 0;
  for (int seed = first; seed < first + seeds; ++seed) {
    const std::string why = cv::test::RunDatabaseShapedOps(static_cast<unsigned>(seed), ops);
    if (why.empty()) continue;
    ++failed;
    std::printf("seed %d: %s\n", seed, why.c_str());
    std::fflush(stdout);
  }
  std::printf("seeds %d, operations %d each, seeds with a failure %d\n", seeds, ops, failed);
  return failed == 0 ? 0 : 1;
}
