// Child program of the preference store's durability test: writes keys in a
// loop and prints the number of each round of writes only after the writes
// returned, so that whatever the parent read before killing it must be stored.
//
// Usage: prefs_writer STORE_FILE PREFIX
// Round i sets PREFIX.int.i = i, PREFIX.str.i = "value i", PREFIX.float.i =
// i / 4, PREFIX.last = i and PREFIX.tmp.i = i, deletes PREFIX.tmp.(i-1), then
// prints "i\n". Every 64 rounds it also saves, so kills land in checkpoints too.

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: prefs_writer STORE_FILE PREFIX\n");
    return 2;
  }
  hv::AddConsoleSink(hv::LogLevel::Warning);
  hv::PreferenceStore store(argv[1]);
  if (!store.Persistent()) return 3;
  const std::string prefix = argv[2];
  // Bounded so that an orphaned writer stops by itself.
  for (int i = 0; i < 1000000; ++i) {
    const std::string n = std::to_string(i);
    store.SetInt(prefix + ".int." + n, i);
    store.SetString(prefix + ".str." + n, "value " + n);
    store.SetFloat(prefix + ".float." + n, static_cast<float>(i) / 4.0f);
    store.SetInt(prefix + ".last", i);
    store.SetInt(prefix + ".tmp." + n, i);
    if (i > 0) store.DeleteKey(prefix + ".tmp." + std::to_string(i - 1));
    if (i % 64 == 63) store.Save();
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
  return 0;
}
