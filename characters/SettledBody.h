#pragma once
// The body of a seated or lying character: too heavy for what falls or rolls onto it to move
// it. It stays dynamic, so it keeps its contacts (a change of body type would make it meet
// its bed or chair anew as it is picked up).

namespace hv {

class Rigidbody2D;

class SettledBody {
 public:
  /// Halts the body and makes it heavy; its own mass comes back with Free.
  void Settle(Rigidbody2D* body);
  /// Gives the body back its own mass (nothing when it was not settled).
  void Free(Rigidbody2D* body);
  bool settled() const { return settled_; }

 private:
  bool settled_ = false;
  float restMass_ = 1;
};

}  // namespace hv
