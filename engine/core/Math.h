/*
 * Does the arithmetic for positions, rotations, colours and rectangles with plain value types that
 * own nothing. Angles in degrees become a Quaternion, which TRS joins with a translation and a
 * scale into a Matrix4x4; points then go through MultiplyPoint and directions through
 * MultiplyVector, which leaves the translation out. Quaternion and matrix products apply the
 * right-hand factor first, so a parent's matrix belongs on the left. The types' equality operators
 * compare components exactly.
 */
#pragma once
// Small vector, rotation and colour types in the conventions of the game's
// design: angles in degrees, Euler rotations applied z, then x, then y.

#include <cmath>
#include <ostream>

namespace hv {

inline constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
inline constexpr float kRad2Deg = 180.0f / 3.14159265358979f;

/// 2D vector.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

/// 3D vector.
struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v)
      : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the design's types
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;
  constexpr Vector2 xy() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // t is not clamped: from 0 to 10, a t of 1.5 gives 15.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
};

/// Rotation as a unit quaternion.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static constexpr Quaternion identity() { return {}; }
  /// Rotation by z, then x, then y degrees.
  static Quaternion Euler(Vector3 degrees);
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  // The axis may have any length, as it is divided out; a zero axis gives the identity.
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  /// Euler angles in degrees, each in [0, 360).
  Vector3 EulerAngles() const;
  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(Vector3 v) const;
  // Negating x, y and z undoes the rotation only at unit length, so normalize first if the
  // quaternion may have drifted.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const;
  bool operator==(const Quaternion&) const = default;
};

/// Affine 4x4 matrix, column vectors (m[row][col]).
struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Scales, then rotates, then translates: with t (5, 0, 0), 90 degrees about z and scale (2, 1,
  // 1), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally (5, 2, 0).
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  // Assumes the bottom row is 0, 0, 0, 1. A matrix flattened only in z is inverted as if its z
  // scale were 1; other singular ones give a matrix that sends every point to the origin.
  Matrix4x4 Inverse() const;
};

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned rectangle: position of its minimum corner and size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // All edges count as inside, so two rectangles that touch both contain a point on their shared
  // edge.
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

namespace Mathf {
inline float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
// The tolerance is absolute: near 1000 neighbouring floats lie about 6e-5 apart, so the default
// accepts only equal values there.
inline bool Approximately(float a, float b, float tol = 1e-5f) {
  return std::fabs(a - b) <= tol;
}
/// Angle wrapped to (-180, 180].
float DeltaAngle(float current, float target);
}  // namespace Mathf

std::ostream& operator<<(std::ostream& os, Vector2 v);
std::ostream& operator<<(std::ostream& os, Vector3 v);
std::ostream& operator<<(std::ostream& os, Color c);

}  // namespace hv
