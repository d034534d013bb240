#include "engine/core/Random.h"

namespace hv {

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Draw in 64 bits so that wide ranges such as INT_MIN..INT_MAX do not overflow.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  uint64_t r = std::uniform_int_distribution<uint64_t>(0, span - 1)(engine_);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // uniform_real_distribution excludes the upper end; draw on a 24-bit grid that includes both.
  uint32_t r = std::uniform_int_distribution<uint32_t>(0, 1u << 24)(engine_);
  float t = static_cast<float>(r) / static_cast<float>(1u << 24);
  return min + (max - min) * t;
}

}  // namespace hv
