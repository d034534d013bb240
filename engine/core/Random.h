#pragma once
// The engine's one random generator, seedable so that a scenario replays exactly.

#include <cstdint>
#include <random>

namespace hv {

/// Seedable uniform random numbers.
class Random {
 public:
  explicit Random(uint64_t seed = 0x4856u) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// Integer in [min, max); returns min when max <= min.
  int Range(int min, int max);
  /// Float in [min, max], both ends included.
  float Range(float min, float max);
  /// Float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace hv
