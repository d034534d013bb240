#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace hv {
namespace {

bool Near(Vector3 a, Vector3 b) {
  return Vector3::Distance(a, b) < 1e-4f;
}

// Euler angles turn about z first, then x, then y: the quaternion must move a vector as those
// three turns applied one after another do, for turns about z alone and mixed ones alike.
TEST(Quaternion, EulerTurnsAboutZThenXThenY) {
  const Vector3 cases[] = {{0, 0, 0},   {0, 0, 90}, {0, 0, -30}, {0, 0, 270},
                           {0, 0, 725}, {10, 0, 0}, {0, 20, 45}, {30, -40, 50}};
  const Vector3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0.3f, -2, 1.5f}};
  for (Vector3 e : cases) {
    SCOPED_TRACE(testing::Message() << e);
    Quaternion q = Quaternion::Euler(e);
    for (Vector3 v : probes) {
      Vector3 stepwise =
          Quaternion::AngleAxis(e.y, {0, 1, 0}) *
          (Quaternion::AngleAxis(e.x, {1, 0, 0}) * (Quaternion::AngleAxis(e.z, {0, 0, 1}) * v));
      EXPECT_PRED2(Near, q * v, stepwise);
    }
  }
  // A quarter turn about z takes x to y.
  Vector3 turned = Quaternion::Euler({0, 0, 90}) * Vector3{1, 0, 0};
  EXPECT_PRED2(Near, turned, (Vector3{0, 1, 0}));
  // Turns about z alone read back as the same angle.
  for (float z : {0.f, 15.f, 90.f, 179.f, -45.f})
    EXPECT_NEAR(Mathf::DeltaAngle(Quaternion::Euler({0, 0, z}).EulerAngles().z, z), 0, 1e-3) << z;
}

}  // namespace
}  // namespace hv
