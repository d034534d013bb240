#include "engine/core/Math.h"

#include <algorithm>

namespace hv {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 a) {
  float len = a.Magnitude();
  if (len == 0) return {};
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half) / len;
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  // A turn about z alone, as nearly every rotation in a 2D scene is: the x and y turns are the
  // identity, so the product is the z turn itself.
  if (d.x == 0 && d.y == 0) return AngleAxis(d.z, {0, 0, 1});
  // Applied z first, then x, then y: q = qy * qx * qz.
  Quaternion qx = AngleAxis(d.x, {1, 0, 0});
  Quaternion qy = AngleAxis(d.y, {0, 1, 0});
  Quaternion qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

Quaternion Quaternion::operator*(const Quaternion& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = q v q*
  Vector3 u{x, y, z};
  auto cross = [](Vector3 a, Vector3 b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  Vector3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n == 0) return {};
  return {x / n, y / n, z / n, w / n};
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Keep tiny negative rounding from printing as 360.
  if (a >= 359.9995f) a = 0;
  return a;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler() for the z-x-y order (rotation matrix R = Ry Rx Rz).
  Quaternion q = Normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) *
         kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
         kRad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
         kRad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  Vector3 cx = r * Vector3{s.x, 0, 0};
  Vector3 cy = r * Vector3{0, s.y, 0};
  Vector3 cz = r * Vector3{0, 0, s.z};
  out.m[0][0] = cx.x, out.m[1][0] = cx.y, out.m[2][0] = cx.z;
  out.m[0][1] = cy.x, out.m[1][1] = cy.y, out.m[2][1] = cy.z;
  out.m[0][2] = cz.x, out.m[1][2] = cz.y, out.m[2][2] = cz.z;
  out.m[0][3] = t.x, out.m[1][3] = t.y, out.m[2][3] = t.z;
  return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Affine inverse: invert the 3x3 part, then the translation.
  const float(*a)[4] = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
              a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Matrix4x4 r;
  if (det == 0) {
    // Flattened in z only (a z scale of 0, common in 2D scene data): the plane still maps one to
    // one, so invert it and leave z alone.
    bool flatZ = a[0][2] == 0 && a[1][2] == 0 && a[2][0] == 0 && a[2][1] == 0 && a[2][2] == 0 &&
                 a[0][0] * a[1][1] - a[0][1] * a[1][0] != 0;
    if (flatZ) {
      Matrix4x4 f = *this;
      f.m[2][2] = 1;
      return f.Inverse();
    }
    // Any other zero scale has no inverse; map everything to the origin rather than produce NaNs.
    for (auto& row : r.m)
      for (float& v : row) v = 0;
    r.m[3][3] = 1;
    return r;
  }
  float id = 1.0f / det;
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
  Vector3 t{a[0][3], a[1][3], a[2][3]};
  Vector3 it = r.MultiplyVector(t);
  r.m[0][3] = -it.x, r.m[1][3] = -it.y, r.m[2][3] = -it.z;
  return r;
}

float Mathf::DeltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

std::ostream& operator<<(std::ostream& os, Vector2 v) {
  return os << "(" << v.x << ", " << v.y << ")";
}
std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
std::ostream& operator<<(std::ostream& os, Color c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace hv
