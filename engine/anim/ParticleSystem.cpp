/*
 * Emits particles and moves them through their lives. Play resets the emission cycle, and Simulate
 * then does the work: it ages, moves and recolours the live particles, drops the expired ones, and
 * walks through the cycle calling Emit for bursts and for the steady rate. OnEnable joins the
 * animation module that calls Simulate, and OnDisable leaves it and empties the system. Random
 * values come from one shared generator, so the order of the draws matters for replays.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationModule.h"
#include "engine/core/Registry.h"

namespace hv {
namespace {

// More particles than any scene shows; a larger maxParticles would only reserve memory.
constexpr int kParticleLimit = 10000;
// Whole emission cycles one step walks through; longer steps (very short cycles,
// a large time scale) emit what those cycles would have emitted at once.
constexpr double kCyclesWalked = 64;

}  // namespace

HV_REGISTER_COMPONENT(ParticleSystem) {
  r.Field("duration", &ParticleSystem::duration);
  r.Field("looping", &ParticleSystem::looping);
  r.Field("playOnAwake", &ParticleSystem::playOnAwake);
  r.Field("rateOverTime", &ParticleSystem::rateOverTime);
  r.Field("burstCount", &ParticleSystem::burstCount);
  r.Field("burstTime", &ParticleSystem::burstTime);
  r.Field("lifetime", &ParticleSystem::lifetime);
  r.Field("speed", &ParticleSystem::speed);
  r.Field("size", &ParticleSystem::size);
  r.Field("spreadAngle", &ParticleSystem::spreadAngle);
  r.Field("radius", &ParticleSystem::radius);
  r.Field("gravityModifier", &ParticleSystem::gravityModifier);
  r.Field("startColor", &ParticleSystem::startColor);
  r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  r.Field("maxParticles", &ParticleSystem::maxParticles);
  r.Field("sprite", &ParticleSystem::sprite);
  r.Op("Play", &ParticleSystem::Play);
  r.Op("Stop", &ParticleSystem::Stop);
  r.Op("Clear", &ParticleSystem::Clear);
  r.Check([](const ParticleSystem& p) -> std::string {
    // Simulate divides by the duration and measures its steps against it.
    if (p.duration <= 0) return "duration: must be above 0";
    if (p.rateOverTime < 0) return "rateOverTime: must not be negative";
    if (p.burstCount < 0) return "burstCount: must not be negative";
    if (p.maxParticles < 0) return "maxParticles: must not be negative";
    if (p.maxParticles > kParticleLimit)
      return "maxParticles: at most " + std::to_string(kParticleLimit);
    // Simulate divides a particle's age by its lifetime, so zero must not get through.
    if (p.lifetime.x <= 0 || p.lifetime.y < p.lifetime.x)
      return "lifetime: expected [min, max] with 0 < min <= max";
    if (p.speed.y < p.speed.x) return "speed: expected [min, max] with min <= max";
    if (p.size.y < p.size.x) return "size: expected [min, max] with min <= max";
    return {};
  });
}

// Restarts the cycle but leaves live particles in place; call Clear as well for an empty start.
void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitDebt_ = 0;
  burstDone_ = false;
}

// isPlaying turns false at once, though Simulate goes on moving the particles already out.
void ParticleSystem::Stop() {
  playing_ = false;
  emitting_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

Color ParticleSystem::ColorAt(float f) const {
  Color c = startColor;
  if (colorOverLifetime.empty()) return c;
  Color g = colorOverLifetime.front();
  if (colorOverLifetime.size() > 1) {
    float pos = Mathf::Clamp01(f) * static_cast<float>(colorOverLifetime.size() - 1);
    // Capped so that i + 1 stays a valid key. With three keys, f = 0.75 gives pos 1.5, halfway
    // between the second and third; f = 1 gives pos 2, held at i = 1 with t = 1, which is the last
    // key.
    size_t i = std::min(static_cast<size_t>(pos), colorOverLifetime.size() - 2);
    float t = pos - static_cast<float>(i);
    const Color& a = colorOverLifetime[i];
    const Color& b = colorOverLifetime[i + 1];
    g = {Mathf::Lerp(a.r, b.r, t), Mathf::Lerp(a.g, b.g, t), Mathf::Lerp(a.b, b.b, t),
         Mathf::Lerp(a.a, b.a, t)};
  }
  return {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
}

void ParticleSystem::Emit(int count) {
  Random& rng = random();
  Vector3 origin = transform()->position();
  Quaternion rot = transform()->rotation();
  // Particles beyond the room left are dropped, not postponed: with 95 of 100 out, a request for
  // 10 makes 5. Room can be negative after maxParticles is lowered, and the loop then does
  // nothing.
  int room = std::min(maxParticles, kParticleLimit) - static_cast<int>(particles_.size());
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) {
    Particle p;
    // Adding, removing or reordering draws in this loop changes what a given seed produces. A
    // spread of 90 gives angles from -45 to 45 degrees around the object's up.
    float angle = rng.Range(-spreadAngle / 2, spreadAngle / 2) * kDeg2Rad;
    Vector3 dir = rot * Vector3{-std::sin(angle), std::cos(angle), 0};
    float r = radius > 0 ? rng.Range(0.0f, radius) : 0;
    float a = r > 0 ? rng.Range(0.0f, 360.0f) * kDeg2Rad : 0;
    // The offset lies in the world's XY plane and is not turned by the object's rotation.
    p.position = origin + Vector3{r * std::cos(a), r * std::sin(a), 0};
    p.velocity = dir * rng.Range(speed.x, speed.y);
    p.lifetime = rng.Range(lifetime.x, lifetime.y);
    p.size = rng.Range(size.x, size.y);
    p.color = ColorAt(0);
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is out, then emit, so new particles start where the emitter is.
  float fall = 9.81f * gravityModifier * dt;
  for (auto& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this step's move already includes its fall.
    p.velocity.y -= fall;
    p.position += p.velocity * dt;
    p.color = ColorAt(p.age / p.lifetime);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting_ && looping && static_cast<double>(dt) > kCyclesWalked * duration) {
    // Too many cycles to walk one by one: emit their total, capped by the room left.
    double cycles = std::floor((static_cast<double>(cycleTime_) + dt) / duration);
    // With a duration of 0.5, a burst of 2 and a rate of 10, a step of 40 s from the cycle's start
    // gives 80 cycles and 80 * 2 + 10 * 40 = 560 particles.
    double total = cycles * std::max(burstCount, 0) + static_cast<double>(rateOverTime) * dt;
    Emit(static_cast<int>(std::min(total, static_cast<double>(kParticleLimit))));
    cycleTime_ = static_cast<float>(std::fmod(static_cast<double>(cycleTime_) + dt, duration));
    burstDone_ = burstTime <= cycleTime_;
  } else if (emitting_) {
    float remaining = dt;
    while (remaining > 0 && emitting_) {
      if (cycleTime_ >= duration) {
        if (!looping) {
          emitting_ = false;
          break;
        }
        cycleTime_ = 0;
        burstDone_ = false;
      }
      // A step never runs past the end of the cycle, so each cycle gets its own burst.
      float step = std::min(remaining, duration - cycleTime_);
      if (!burstDone_ && burstCount > 0 && burstTime <= cycleTime_ + step) {
        Emit(burstCount);
        burstDone_ = true;
      }
      // Fractions carry over between steps: at a rate of 10, steps of 0.04 s bring the debt to
      // 0.4, 0.8 and 1.2, so the third emits one and keeps 0.2.
      emitDebt_ += static_cast<double>(rateOverTime) * step;
      double whole = std::floor(emitDebt_);
      emitDebt_ -= whole;
      Emit(static_cast<int>(std::min(whole, static_cast<double>(kParticleLimit))));
      // A step too small to move the cycle on in float ends it, so the loop always advances.
      float next = cycleTime_ + step;
      cycleTime_ = next > cycleTime_ ? next : duration;
      remaining -= step;
      // Ends emission in this call, so the test below can see it without waiting for another
      // frame.
      if (!looping && cycleTime_ >= duration) emitting_ = false;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// playOnAwake applies on every enabling, not just the first.
void ParticleSystem::OnEnable() {
  if (auto* m = world().Get<AnimationModule>()) m->Add(this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Stop();
  Clear();
  if (auto* m = world().Get<AnimationModule>()) m->Remove(this);
}

}  // namespace hv
