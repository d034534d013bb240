#pragma once
// Draws a world's draw list with an SDL_Renderer: sprites, images with fills
// and alpha, texts and particles, back to front through the main camera.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace hv {

/// Where the game picture goes inside the output: the largest 16:9 rectangle, centred, with
/// bars at the sides of a wider output and above and below a narrower one.
SDL_Rect GameViewport(int outputWidth, int outputHeight);

/// Draws worlds into one SDL renderer (a window's or an offscreen surface's).
class SdlRenderer {
 public:
  /// Does not take ownership of the renderer.
  explicit SdlRenderer(SDL_Renderer* renderer);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  /// Clears to the camera's background (bars black) and draws everything the main camera sees.
  /// Returns the number of items drawn.
  int Draw(const World& world);
  /// Draws only when the picture would differ from the last one drawn (its draw list, camera,
  /// background or output size changed, or a redraw was asked for); false when it skipped.
  bool DrawIfChanged(const World& world);
  /// The next DrawIfChanged draws whatever it finds (the window was uncovered or resized).
  void ForceRedraw() { redraw_ = true; }
  /// Reads the output back as a 24-bit RGB image and writes it as PNG.
  bool Capture(const std::filesystem::path& file, std::string& error);

  SDL_Renderer* renderer() const { return renderer_; }
  /// Textures loaded so far (sprites and text lines).
  size_t CachedTextures() const {
    return textures_.size() + texts_.size() + resized_.size() + masked_.size();
  }

 private:
  /// What one frame shows.
  struct Shown {
    int outputWidth = 0;
    int outputHeight = 0;
    bool camera = false;
    Color background;
    Rect view;
    std::vector<DrawItem> items;
  };
  Shown Look(const World& world) const;
  /// Drops the textures of pictures the asset catalogue let go (a scene change).
  void DropReleased();
  int Paint(const Shown& shown);
  /// The pictures of the scene itself, back to front: the bottom-most picture that covers the
  /// whole view (its background) and the pictures marked as scenery.
  static std::vector<const DrawItem*> Scenery(const Shown& shown);
  /// Fills the bars around the picture of a window of another shape than 16:9.
  void DrawBars(const Shown& shown, const SDL_Rect& viewport);

  /// A loaded picture. With the software renderer its texture's pixels can be read back (a
  /// lock), to make resized copies.
  struct Picture {
    SDL_Texture* texture = nullptr;
    bool readable = false;
    bool opaque = false;  ///< no pixel lets anything through: drawn without blending
  };
  Picture& PictureOf(const Sprite& sprite);
  SDL_Texture* ResizedTexture(const Sprite& sprite, Picture& picture, const SDL_Rect& src, int w,
                              int h);
  TTF_Font* FontOf(int pixelSize);
  SDL_Texture* MaskedTexture(const DrawItem& item, int w, int h);
  bool DrawMasked(const DrawItem& item, const SDL_Rect& viewport, const Rect& view);
  void DrawSprite(const DrawItem& item, const SDL_Rect& viewport, const Rect& view);
  void DrawText(const DrawItem& item, const SDL_Rect& viewport, const Rect& view);

  SDL_Renderer* renderer_;
  std::map<std::string, Picture> textures_;
  // Pictures drawn at another size than their own, resized once (smoothly) for the software
  // renderer, whose scaled blits are slow and blocky: sprite, source rectangle, size.
  struct Resized {
    SDL_Texture* texture = nullptr;
    long lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, int, int, int, int, int>, Resized> resized_;
  bool software_ = false;
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    long lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, int>, TextTexture> texts_;  // text, size, colour
  std::map<int, TTF_Font*> fonts_;
  // Pictures with holes cut by masks, made again only when the holes or the size change (a
  // moving picture keeps its holes in place on it): sprite, size and holes in its pixels.
  struct Masked {
    SDL_Texture* texture = nullptr;
    long lastUsed = 0;
  };
  std::map<std::string, Masked> masked_;
  std::filesystem::path fontFile_;
  long frame_ = 0;
  // The last frame drawn, without its sprites (holding them would keep pictures of a scene
  // that is gone in memory); sprites are compared by address and name instead.
  Shown last_;
  std::vector<std::pair<const Sprite*, std::string>> lastSprites_;
  void Remember(Shown shown);
  uint64_t seenReleases_ = 0;
  bool redraw_ = true;
  bool ttfReady_ = false;
};

}  // namespace hv
