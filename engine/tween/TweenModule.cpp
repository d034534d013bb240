// Makes the tween module part of every engine.

#include <memory>

#include "engine/Engine.h"
#include "engine/tween/Tween.h"

namespace {

[[maybe_unused]] const bool kTweenModuleRegistered = hv::RegisterEngineModule(
    "tween", 20,
    [](hv::Engine& engine) { return std::make_shared<hv::TweenManager>(engine.world()); });

}  // namespace
