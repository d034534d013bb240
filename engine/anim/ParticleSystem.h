#pragma once
// A particle emitter simulated in world space on the world's random generator,
// so a replay with the same seed makes the same particles.

#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"

namespace hv {

/// One live particle, in world units; a renderer draws these as they are.
struct Particle {
  Vector3 position;    ///< world position
  Vector3 velocity;    ///< world units per second
  float age = 0;       ///< seconds since it was emitted
  float lifetime = 1;  ///< seconds it lives
  float size = 0.1f;   ///< world units across
  Color color;         ///< start colour times the colour over its life
};

/// Emits particles from its object's position while playing.
class ParticleSystem : public Component {
 public:
  // ---- emitter settings (scene data) ----
  float duration = 5;       ///< seconds of one emission cycle
  bool looping = true;      ///< cycles repeat; otherwise emission ends after duration
  bool playOnAwake = true;  ///< starts when the object becomes active
  float rateOverTime = 10;  ///< particles per second
  int burstCount = 0;       ///< particles emitted at once at burstTime of each cycle
  float burstTime = 0;
  Vector2 lifetime{1, 1};     ///< seconds, random in [x, y]
  Vector2 speed{1, 1};        ///< world units per second, random in [x, y]
  Vector2 size{0.1f, 0.1f};   ///< world units, random in [x, y]
  float spreadAngle = 360;    ///< degrees around the object's up direction
  float radius = 0;           ///< particles start within this distance of the object
  float gravityModifier = 0;  ///< multiples of gravity (9.81 down)
  Color startColor = Color::white();
  std::vector<Color> colorOverLifetime;  ///< evenly spaced keys multiplied onto startColor
  int maxParticles = 100;
  /// The picture each particle shows; without one a particle is a plain square of its colour.
  SpritePtr sprite;

  /// Starts (or restarts) emission from the beginning of a cycle.
  void Play();
  /// Stops emitting; live particles fade out by their lifetime.
  void Stop();
  /// Removes every live particle.
  void Clear();
  /// Emitting, or (non-looping) live particles still out after the last cycle.
  bool isPlaying() const { return playing_; }
  /// Emitting now.
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float cycleTime() const { return cycleTime_; }

  /// Runs dt seconds of emission and motion (called by the animation module).
  void Simulate(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Emit(int count);
  Color ColorAt(float lifeFraction) const;
  std::vector<Particle> particles_;
  float cycleTime_ = 0;
  double emitDebt_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDone_ = false;
};

}  // namespace hv
