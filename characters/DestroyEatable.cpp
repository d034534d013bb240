/*
 * Registers both reactions as named operations, so that animation events can remove a food object
 * or retag it.
 */
#include "characters/DestroyEatable.h"

#include "engine/core/Registry.h"

namespace hv {

void DestroyEatable::End() {
  world().Destroy(gameObject());
}

void DestroyEatable::ChangeFriesTag() {
  gameObject()->tag = "BinItem";
}

HV_REGISTER_COMPONENT(DestroyEatable) {
  r.Op("End", &DestroyEatable::End);
  r.Op("ChangeFriesTag", &DestroyEatable::ChangeFriesTag);
}

}  // namespace hv
