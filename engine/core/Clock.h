#pragma once
// Game time as the game's design reads it.

namespace hv {

/// Frame and game times. Scaled times stand still while timeScale is 0.
struct Clock {
  float deltaTime = 0;  ///< scaled seconds of this frame (fixedDeltaTime inside a fixed step)
  float unscaledDeltaTime = 0;      ///< real seconds of this frame
  double time = 0;                  ///< scaled seconds since start
  double unscaledTime = 0;          ///< unscaled seconds since start
  double realtimeSinceStartup = 0;  ///< wall-clock seconds (headless: the sum of frame times)
  double fixedTime = 0;             ///< scaled seconds of the fixed steps run so far
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime =
      1.0f / 3.0f;  ///< cap on one frame's scaled time, so catch-up cannot spiral
  int maxFixedStepsPerFrame = 8;
  long frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace hv
