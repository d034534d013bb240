// Child program of the cache-write kill test: replaces FILE again and again,
// through the same atomic write as the cross-promotion cache, with one of two
// large descriptors in turn, printing "ready" once the first write is done.
//
// Usage: cache_writer FILE

#include <cstdio>
#include <string>

#include "engine/platform/AtomicFile.h"

namespace {

// A descriptor of `apps` entries with version `version` (a few hundred kB, so that a write
// takes long enough for kills to land inside it).
std::string Descriptor(int version, int apps) {
  std::string s = "{\"Version\":" + std::to_string(version) + ",\"AppsList-Android\":[";
  for (int i = 0; i < apps; ++i) {
    if (i) s += ",";
    s += "{\"AppTitle\":\"App " + std::to_string(i) + "\",\"IconUrl\":\"http://127.0.0.1/" +
         std::to_string(i) + ".png\",\"Id\":\"org.example.app" + std::to_string(i) + "\"}";
  }
  return s + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cache_writer FILE\n");
    return 2;
  }
  const std::string a = Descriptor(1, 4000), b = Descriptor(2, 5000);
  // Bounded so that an orphaned writer stops by itself.
  for (int i = 0; i < 100000; ++i) {
    std::string error;
    if (!hv::WriteFileAtomically(argv[1], i % 2 ? b : a, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 3;
    }
    if (i == 0) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
