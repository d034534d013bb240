#pragma once
// What the browser page can ask of the running game (the browser build only).

namespace hv {
class Engine;
class SdlWindow;

/// Makes the engine and window reachable from the page's script.
void InstallWebPage(Engine& engine, SdlWindow& window);
}  // namespace hv
