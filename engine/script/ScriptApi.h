#pragma once
// The scenario runner's extension points (engine/scripting/ScriptContext.h) with the engine context
// at hand, for game code whose commands reach the engine's services.

#include "engine/Engine.h"
#include "engine/scripting/ScriptContext.h"
