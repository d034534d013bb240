#pragma once
// Makes an app-open advert show itself as soon as it has loaded, from the
// second launch on, while the scene that carries this component is active.

#include "engine/core/World.h"

namespace hv {

class AppOpenAdapter : public Component {
 public:
  void Start() override;
  void OnDisable() override;
};

}  // namespace hv
