/*
 * Paints what a world's camera sees through an SDL renderer. Look takes a snapshot of the view and
 * draw items, Paint turns it into SDL calls, and Remember keeps it so that DrawIfChanged can skip
 * a frame that would look the same. Pictures, resized copies, masked pictures, text lines and
 * fonts are cached; frame_, which Paint advances, dates the copies and texts so that unused ones
 * are dropped. World y runs upwards and screen rows downwards, so the drawing methods turn y over.
 * Capture reads back the finished picture and writes it as a PNG.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace hv {

namespace {

constexpr float kReferenceAspect = 16.0f / 9.0f;
// How white the bars around a picture of another shape get at the window's edge (0..255).
constexpr Uint8 kBarVeil = 110;
// Text textures not drawn for this many frames are released.
constexpr long kTextKeepFrames = 120;

Uint8 Byte(float v) {
  return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Looks for the built fonts in order of preference, then takes the first .otf or .ttf a system
// font directory lists, in whatever order it lists them. An empty path means no font was found;
// FontOf then returns null and DrawText draws nothing.
std::filesystem::path FindFont() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path built = Assets::Get().builtDir() / "fonts";
  for (const char* name : {"ComicNeue-Bold.otf", "ComicNeue-Bold.ttf", "ComicNeue-Regular.otf"})
    if (fs::exists(built / name, ec)) return built / name;
  for (const char* dir :
       {"/usr/share/fonts/opentype/comic-neue", "/usr/share/fonts/truetype/comic-neue",
        "/usr/share/fonts/truetype/dejavu"}) {
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& e : fs::directory_iterator(dir, ec)) {
      auto ext = e.path().extension();
      if (ext == ".otf" || ext == ".ttf") return e.path();
    }
  }
  return {};
}

}  // namespace

// Centres the largest 16:9 rectangle in the output. 2560x1080 gives a width of 1920 and bars of
// 320 at the sides; 1280x1024 gives a height of 720 and bars of 152 above and below. An empty
// output gives an empty rectangle, which also avoids dividing by zero.
SDL_Rect GameViewport(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, 0, 0};
  float aspect = static_cast<float>(w) / h;
  // Near misses fill the whole output: 1366x768 is about 0.0009 off 16:9, and bars there would be
  // a pixel wide at most.
  if (std::fabs(aspect - kReferenceAspect) < 1e-3f) return {0, 0, w, h};
  // The scenes are drawn for 16:9: a wider output gets bars at the sides rather than showing
  // past the end of the scenery, a narrower one bars above and below.
  if (aspect > kReferenceAspect) {
    int vw = static_cast<int>(std::lround(h * kReferenceAspect));
    return {(w - vw) / 2, 0, vw, h};
  }
  int vh = static_cast<int>(std::lround(w / kReferenceAspect));
  return {0, (h - vh) / 2, w, vh};
}

// The renderer is borrowed: the destructor frees the caches but not the renderer, so it must
// outlive this object. software_ decides in PictureOf whether pixels stay readable for resizing.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  if (TTF_WasInit() || TTF_Init() == 0) ttfReady_ = true;
  fontFile_ = FindFont();
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
  for (auto& [name, p] : textures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  for (auto& [key, r] : resized_) SDL_DestroyTexture(r.texture);
  for (auto& [key, m] : masked_)
    if (m.texture) SDL_DestroyTexture(m.texture);
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

// Returns the cached picture or decodes it: the built PNG first, then the source SVG, or just
// sprite.file when that is set. A failed load is cached too, with a null texture, so the warning
// and the disk access are not repeated each frame. DropReleased may erase the entry, so the
// reference must not be kept past the current paint.
SdlRenderer::Picture& SdlRenderer::PictureOf(const Sprite& sprite) {
  // Pictures decoded at run time are keyed by their serial: a replaced file is a new picture.
  const std::string key =
      sprite.file.empty() ? sprite.name : sprite.name + "#" + std::to_string(sprite.serial);
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path png = Assets::Get().builtDir() / "art" / (sprite.name + ".png");
  fs::path svg = Assets::Get().sourceDir() / "art" / (sprite.name + ".svg");
  if (!sprite.file.empty()) png = sprite.file, svg.clear();
  SDL_Surface* loaded = nullptr;
  if (fs::exists(png, ec)) loaded = IMG_Load(png.c_str());
  if (!loaded && !svg.empty() && fs::exists(svg, ec)) loaded = IMG_Load(svg.c_str());
  Picture picture;
  // In the software renderer's own pixel format its blitter takes its fast paths.
  SDL_Surface* surface =
      loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (surface) {
    picture.opaque = true;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h && picture.opaque; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(
          static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x)
        if ((row[x] >> 24) != 0xff) {
          picture.opaque = false;
          break;
        }
    }
    SDL_UnlockSurface(surface);
    if (software_) {
      // The software renderer keeps a streaming texture's pixels in its own surface, readable
      // through a lock: resized copies are made from those, so no second copy of the decoded
      // picture is held.
      picture.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
      if (picture.texture &&
          SDL_UpdateTexture(picture.texture, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(picture.texture);
        picture.texture = nullptr;
      }
      picture.readable = picture.texture != nullptr;
    } else {
      picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    SDL_FreeSurface(surface);
  }
  if (picture.texture) {
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  } else if (!sprite.name.empty()) {
    LogWarning("Cannot load the picture of sprite '" + sprite.name + "': " + SDL_GetError());
  }
  return textures_[key] = picture;
}

// Gives a copy of the src part scaled to w by h, for a picture whose pixels can be locked. It is
// built when the same size was asked for in this or the previous painted frame, so a resting
// picture gets one and a growing picture does not leave a copy per step. Until then, and when a
// step fails, the original texture is returned; the caller tells the two apart by pointer.
SDL_Texture* SdlRenderer::ResizedTexture(const Sprite& sprite, Picture& picture,
                                         const SDL_Rect& src, int w, int h) {
  auto key = std::make_tuple(sprite.name, src.x, src.y, src.w, src.h, w, h);
  Resized& r = resized_[key];
  bool steady = r.lastUsed == frame_ - 1 || r.lastUsed == frame_;
  r.lastUsed = frame_;
  if (r.texture) return r.texture;
  // A size seen in one frame only (a tween, an animation) is blitted scaled instead.
  if (!steady) return picture.texture;
  void* pixels = nullptr;
  int pitch = 0, tw = 0, th = 0;
  SDL_QueryTexture(picture.texture, nullptr, nullptr, &tw, &th);
  if (SDL_LockTexture(picture.texture, nullptr, &pixels, &pitch) != 0) return picture.texture;
  // This surface wraps the locked pixels without copying them, so the lock must be held through
  // the stretch and the surface freed before the unlock.
  SDL_Surface* in =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect from = src;
  if (in && out && SDL_SoftStretchLinear(in, &from, out, nullptr) == 0) {
    r.texture = SDL_CreateTextureFromSurface(renderer_, out);
    if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
  }
  if (in) SDL_FreeSurface(in);
  SDL_UnlockTexture(picture.texture);
  if (out) SDL_FreeSurface(out);
  return r.texture ? r.texture : picture.texture;
}

TTF_Font* SdlRenderer::FontOf(int pixelSize) {
  if (!ttfReady_ || fontFile_.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixelSize);
  if (!font) LogWarning(std::string("Cannot open the font: ") + TTF_GetError());
  fonts_[pixelSize] = font;
  return font;
}

int SdlRenderer::Draw(const World& world) {
  Shown now = Look(world);
  int drawn = Paint(now);
  Remember(std::move(now));
  return drawn;
}

// Lets go of the sprites so that the last frame does not keep released ones in use. Address and
// name are noted first, index for index with the items, for DrawIfChanged to compare.
void SdlRenderer::Remember(Shown shown) {
  lastSprites_.clear();
  for (DrawItem& item : shown.items) {
    lastSprites_.emplace_back(item.sprite.get(), item.sprite ? item.sprite->name : std::string());
    item.sprite.reset();
  }
  last_ = std::move(shown);
}

// Returns false and paints nothing when size, camera, background, view and items match the last
// paint; redraw_ forces a paint regardless. The stored sprite addresses are compared but not
// followed, since those sprites may be gone, and the name check catches an address taken over by a
// different sprite.
bool SdlRenderer::DrawIfChanged(const World& world) {
  Shown now = Look(world);
  bool same = !redraw_ && now.outputWidth == last_.outputWidth &&
              now.outputHeight == last_.outputHeight && now.camera == last_.camera &&
              now.background == last_.background && now.view == last_.view &&
              now.items.size() == last_.items.size();
  for (size_t i = 0; same && i < now.items.size(); ++i) {
    const DrawItem& item = now.items[i];
    same = item.sprite.get() == lastSprites_[i].first &&
           (!item.sprite || item.sprite->name == lastSprites_[i].second) &&
           item.SameLookBesidesSprite(last_.items[i]);
  }
  if (same) return false;
  redraw_ = false;
  Paint(now);
  Remember(std::move(now));
  return true;
}

SdlRenderer::Shown SdlRenderer::Look(const World& world) const {
  Shown s;
  SDL_GetRendererOutputSize(renderer_, &s.outputWidth, &s.outputHeight);
  Camera* camera = Camera::Main(world);
  s.camera = camera != nullptr;
  s.background = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
  if (camera) {
    s.view = camera->ViewRect();
    s.items = CollectDrawItems(world, s.view);
  }
  return s;
}

// Frees pictures whose sprites the catalogue has let go. The release count makes this a single
// comparison in an ordinary frame. Resized copies are keyed by a tuple that starts with the sprite
// name, hence get<0>. It runs at the start of Paint, before references into the caches are taken.
void SdlRenderer::DropReleased() {
  uint64_t now = Assets::Get().releases();
  if (now == seenReleases_) return;
  seenReleases_ = now;
  Assets& assets = Assets::Get();
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (assets.SpriteLoaded(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = textures_.erase(it);
  }
  for (auto it = resized_.begin(); it != resized_.end();) {
    if (assets.SpriteLoaded(std::get<0>(it->first))) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->second.texture);
    it = resized_.erase(it);
  }
}

// Clears the output, draws the items in list order, fills the bars and then sweeps the caches,
// returning the item count. frame_ moves here and not in DrawIfChanged, so the age limits count
// painted frames: a still scene does not age its textures.
int SdlRenderer::Paint(const Shown& shown) {
  DropReleased();
  ++frame_;
  int ow = shown.outputWidth, oh = shown.outputHeight;
  SDL_Rect viewport = GameViewport(ow, oh);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  bool camera = shown.camera;
  Color bg = shown.background;
  bool letterboxed = viewport.w != ow || viewport.h != oh;
  // One clear in the background colour; without a camera the bars stay black.
  if (camera)
    SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  else
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!camera) return 0;
  if (letterboxed) SDL_RenderSetClipRect(renderer_, &viewport);
  const Rect& view = shown.view;
  const std::vector<DrawItem>& items = shown.items;
  bool itemClip = false;  // an item's mask clip is set
  for (const DrawItem& item : items) {
    if (item.clipped) {
      // The mask's world rectangle in pixels, within the picture.
      float sx = viewport.w / view.width, sy = viewport.h / view.height;
      // With a 1600x900 viewport at 0, 0 and a 16x9 view at the origin (sx = sy = 100), a mask at
      // x 2, y 1 of size 4x3 starts at pixel 200, (9 - 1 - 3) * 100 = 500 and measures 400x300.
      // The top row comes from the mask's upper edge because world y runs upwards.
      SDL_Rect clip{viewport.x + static_cast<int>(std::floor((item.clip.x - view.x) * sx)),
                    viewport.y + static_cast<int>(std::floor(
                                     (view.y + view.height - item.clip.y - item.clip.height) * sy)),
                    static_cast<int>(std::ceil(item.clip.width * sx)),
                    static_cast<int>(std::ceil(item.clip.height * sy))};
      SDL_Rect shown;
      if (!SDL_IntersectRect(&clip, &viewport, &shown)) continue;
      SDL_RenderSetClipRect(renderer_, &shown);
      itemClip = true;
    } else if (itemClip) {
      // Back to the frame's own clip, or the last mask would also cut the items that follow.
      SDL_RenderSetClipRect(renderer_, letterboxed ? &viewport : nullptr);
      itemClip = false;
    }
    if (item.kind == DrawItem::Kind::Text)
      DrawText(item, viewport, view);
    else
      DrawSprite(item, viewport, view);
  }
  // The bars lie outside the viewport, so the clip has to go before they are drawn.
  if (letterboxed || itemClip) SDL_RenderSetClipRect(renderer_, nullptr);
  if (letterboxed) DrawBars(shown, viewport);
  // Drop resized pictures and text lines no longer shown, so changing sizes and texts (tweens,
  // counters) do not pile up.
  for (auto it = resized_.begin(); it != resized_.end();) {
    // Used at painted frame 100, a copy survives the sweep of frame 220 and goes at 221.
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = resized_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = masked_.begin(); it != masked_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = masked_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kTextKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  return static_cast<int>(items.size());
}

// Picks the items that DrawBars may stretch. They must be plain whole pictures, upright,
// unflipped, unmasked and not fully transparent, since the bars copy straight rows or columns of
// the texture. The pointers refer to shown.items and hold while that list is unchanged.
std::vector<const DrawItem*> SdlRenderer::Scenery(const Shown& shown) {
  const Rect& view = shown.view;
  const float slack = view.width * 1e-3f;  // to within a hair
  std::vector<const DrawItem*> out;
  for (const DrawItem& item : shown.items) {
    if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.triangles.empty() ||
        !item.holes.empty() || item.clipped || std::fabs(item.rotation) >= 0.01f || item.flipX ||
        item.flipY || item.uv.x != 0 || item.uv.y != 0 || item.uv.width != 1 ||
        item.uv.height != 1 || item.color.a <= 0)
      continue;
    bool covers = item.color.a >= 1 && item.center.x - item.size.x / 2 <= view.x + slack &&
                  item.center.x + item.size.x / 2 >= view.x + view.width - slack &&
                  item.center.y - item.size.y / 2 <= view.y + slack &&
                  item.center.y + item.size.y / 2 >= view.y + view.height - slack;
    // The first picture that covers the whole view is the scene's background; pictures marked
    // as scenery (a band of sea and sand) go on from there.
    if (item.scenery || (covers && out.empty())) out.push_back(&item);
  }
  return out;
}

// Fills the area beside, or above and below, the viewport in two passes: edge pixels of the
// scenery stretched outwards, then a white gradient over them. It needs a letterboxed output, as
// vp.x decides which pair of bars exists, and a view with a size, as the scales divide by it.
void SdlRenderer::DrawBars(const Shown& shown, const SDL_Rect& vp) {
  int ow = shown.outputWidth, oh = shown.outputHeight;
  bool sides = vp.x > 0;  // a wider window: bars left and right; else above and below
  const Rect& view = shown.view;
  const float sx = vp.w / view.width, sy = vp.h / view.height;
  const float slack = view.width * 1e-3f;
  // The scenery goes on into the bars: each scenery picture's outermost pixels at an edge of the
  // picture it reaches, stretched out to the window's edge, in drawing order.
  for (const DrawItem* item : Scenery(shown)) {
    Picture& picture = PictureOf(*item->sprite);
    int tw = 0, th = 0;
    if (picture.texture) SDL_QueryTexture(picture.texture, nullptr, nullptr, &tw, &th);
    if (tw <= 0 || th <= 0) continue;
    float left = item->center.x - item->size.x / 2, right = left + item->size.x;
    float bottom = item->center.y - item->size.y / 2, top = bottom + item->size.y;
    // Texture pixel of a world point (from the picture's top-left corner).
    auto px = [&](float x) {
      // A picture from x -10 with size 20 and 2000 texture columns maps world x 8 to column 1800.
      // The clamp keeps the far edge, which would give 2000, at 1999.
      return std::clamp(static_cast<int>((x - left) / item->size.x * tw), 0, tw - 1);
    };
    auto py = [&](float y) {
      return std::clamp(static_cast<int>((top - y) / item->size.y * th), 0, th - 1);
    };
    const Color& c = item->color;
    SDL_SetTextureBlendMode(picture.texture,
                            picture.opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture.texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(picture.texture, Byte(c.a));
    if (sides) {
      // Its rows within the view, on the window's rows.
      float y0 = std::min(top, view.y + view.height), y1 = std::max(bottom, view.y);
      if (y1 >= y0) continue;
      int rowTop = vp.y + static_cast<int>(std::lround((view.y + view.height - y0) * sy));
      int rowBottom = vp.y + static_cast<int>(std::lround((view.y + view.height - y1) * sy));
      // At least one row is taken, since a very thin overlap can round to none.
      int t0 = py(y0), t1 = std::max(t0 + 1, py(y1));
      if (left <= view.x + slack) {
        SDL_Rect from{px(view.x), t0, 1, t1 - t0}, to{0, rowTop, vp.x, rowBottom - rowTop};
        SDL_RenderCopy(renderer_, picture.texture, &from, &to);
      }
      if (right >= view.x + view.width - slack) {
        // px gives the column that starts at the view's right edge, so one less is the last column
        // still shown: if the edge falls on column 1800, column 1799 is spread over the bar.
        SDL_Rect from{std::max(0, px(view.x + view.width) - 1), t0, 1, t1 - t0},
            to{vp.x + vp.w, rowTop, ow - vp.x - vp.w, rowBottom - rowTop};
        SDL_RenderCopy(renderer_, picture.texture, &from, &to);
      }
    } else {
      float x0 = std::max(left, view.x), x1 = std::min(right, view.x + view.width);
      if (x1 <= x0) continue;
      int colLeft = vp.x + static_cast<int>(std::lround((x0 - view.x) * sx));
      int colRight = vp.x + static_cast<int>(std::lround((x1 - view.x) * sx));
      int u0 = px(x0), u1 = std::max(u0 + 1, px(x1));
      if (top >= view.y + view.height - slack) {
        SDL_Rect from{u0, py(view.y + view.height), u1 - u0, 1},
            to{colLeft, 0, colRight - colLeft, vp.y};
        SDL_RenderCopy(renderer_, picture.texture, &from, &to);
      }
      if (bottom <= view.y + slack) {
        SDL_Rect from{u0, std::max(0, py(view.y) - 1), u1 - u0, 1},
            to{colLeft, vp.y + vp.h, colRight - colLeft, oh - vp.y - vp.h};
        SDL_RenderCopy(renderer_, picture.texture, &from, &to);
      }
    }
  }
  // A veil that deepens away from the picture, so the bars read as the room going on rather
  // than as more of the game, and the picture's edge stays soft.
  const SDL_Color clear{255, 255, 255, 0}, veil{255, 255, 255, kBarVeil};
  // Draws a quad as two triangles sharing the diagonal from inner0 to outer1. The corners go round
  // the edge, so outer1 precedes outer0; swapping them would fold the quad over itself. SDL blends
  // alpha between the corners, from 0 at the picture to kBarVeil at the window's edge.
  auto fade = [&](SDL_FPoint inner0, SDL_FPoint inner1, SDL_FPoint outer0, SDL_FPoint outer1) {
    SDL_Vertex v[4] = {{inner0, clear, {0, 0}},
                       {inner1, clear, {0, 0}},
                       {outer1, veil, {0, 0}},
                       {outer0, veil, {0, 0}}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, order, 6);
  };
  auto f = [](int v) { return static_cast<float>(v); };
  // Untextured geometry takes the renderer's draw blend mode, which Paint set to none for the
  // clear.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (sides) {
    float top = f(vp.y), bottom = f(vp.y + vp.h), l = f(vp.x), r = f(vp.x + vp.w);
    fade({l, top}, {l, bottom}, {0, top}, {0, bottom});
    fade({r, top}, {r, bottom}, {f(ow), top}, {f(ow), bottom});
  } else {
    float l = f(vp.x), r = f(vp.x + vp.w), top = f(vp.y), bottom = f(vp.y + vp.h);
    fade({l, top}, {r, top}, {l, 0}, {r, 0});
    fade({l, bottom}, {r, bottom}, {l, f(oh)}, {r, f(oh)});
  }
}

// Draws a sprite item by one of several routes: a picture with holes through DrawMasked, a
// triangle mesh through SDL_RenderGeometry, an item without a texture as a plain box, and a
// picture as an upright whole-pixel copy or, when turned or mirrored, with SDL_RenderCopyExF. If
// the masked picture cannot be made, the item is drawn without its holes.
void SdlRenderer::DrawSprite(const DrawItem& item, const SDL_Rect& vp, const Rect& view) {
  const float sx = vp.w / view.width;
  const float sy = vp.h / view.height;
  auto toScreen = [&](Vector2 p) {
    return SDL_FPoint{vp.x + (p.x - view.x) * sx, vp.y + (view.y + view.height - p.y) * sy};
  };
  if (!item.holes.empty() && item.triangles.empty() && DrawMasked(item, vp, view)) return;
  Picture* picture = item.sprite ? &PictureOf(*item.sprite) : nullptr;
  SDL_Texture* texture = picture ? picture->texture : nullptr;
  const Color& c = item.color;

  if (!item.triangles.empty()) {
    std::vector<SDL_Vertex> verts;
    verts.reserve(item.triangles.size());
    SDL_Color color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    // Texture v counts from the top and DrawVertex uv from the bottom, hence 1 - v. The tint goes
    // into the vertices, since SDL_RenderGeometry ignores the texture's colour and alpha
    // modulation.
    for (const DrawVertex& v : item.triangles)
      verts.push_back({toScreen(v.position), color, {v.uv.x, 1.0f - v.uv.y}});
    SDL_RenderGeometry(renderer_, texture, verts.data(), static_cast<int>(verts.size()), nullptr,
                       0);
    return;
  }

  // The full rectangle in pixels, then the shown part of it.
  float w = item.size.x * sx;
  float h = item.size.y * sy;
  SDL_FPoint center = toScreen(item.center);
  float left = center.x - w / 2;
  float top = center.y - h / 2;
  const Rect& uv = item.uv;
  // The shown part moves to the other side in a mirrored picture: uv x 0 and width 0.25 with flipX
  // starts at 1 - 0 - 0.25 = 0.75 of the full width. Vertically the roles swap, as uv counts from
  // the bottom and the screen from the top.
  float ux = item.flipX ? 1 - uv.x - uv.width : uv.x;
  float uy = item.flipY ? uv.y : 1 - uv.y - uv.height;  // from the top
  SDL_FRect dst{left + ux * w, top + uy * h, uv.width * w, uv.height * h};
  if (dst.w <= 0 || dst.h <= 0) return;

  if (!texture) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  // The source rectangle stays unmirrored, as SDL does the flipping. With 400 texture rows, uv y
  // 0.75 and height 0.25 give rows 0 to 99.
  SDL_Rect src{static_cast<int>(std::lround(uv.x * tw)),
               static_cast<int>(std::lround((1 - uv.y - uv.height) * th)),
               static_cast<int>(std::lround(uv.width * tw)),
               static_cast<int>(std::lround(uv.height * th))};
  if (src.w <= 0 || src.h <= 0) return;
  int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
  if (std::fabs(item.rotation) < 0.01f && flip == 0) {
    // Whole pixels: crisper edges, and a picture drawn at its own size takes the software
    // renderer's unscaled (much faster) path instead of a scaled one for a stray fraction.
    float x0 = std::round(dst.x), y0 = std::round(dst.y);
    // The far edge is rounded rather than the size, so neighbours meet without a gap: x 10.4 with
    // width 20.3 ends at 30.7, giving 10 to 31, and a neighbour starting at 30.7 starts at 31.
    SDL_FRect snapped{x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
    int w = static_cast<int>(snapped.w), h = static_cast<int>(snapped.h);
    const SDL_Rect* from = &src;
    if (picture->readable && (w != src.w || h != src.h) && w > 0 && h > 0 && w <= 4096 &&
        h <= 4096) {
      texture = ResizedTexture(*item.sprite, *picture, src, w, h);
      // A resized copy holds just the src part, so it is drawn whole; the original still needs
      // src.
      if (texture != picture->texture) from = nullptr;
    }
    SDL_SetTextureBlendMode(texture,
                            picture->opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
    SDL_RenderCopyF(renderer_, texture, from, &snapped);
    return;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
  // Rotate about the full rectangle's centre, even when only part of it is shown.
  SDL_FPoint pivot{center.x - dst.x, center.y - dst.y};
  // World rotation runs counterclockwise and SDL's clockwise, hence the minus.
  SDL_RenderCopyExF(renderer_, texture, &src, &dst, -item.rotation, &pivot,
                    static_cast<SDL_RendererFlip>(flip));
}

// Returns the item's picture at w by h pixels with its holes cut into the alpha channel, cached by
// picture, size and rounded hole places. Tint is not part of the key; DrawMasked applies it along
// with turn and mirroring. The item's size must not be 0, as the hole places are divided by it. On
// null the caller falls back to drawing without holes.
SDL_Texture* SdlRenderer::MaskedTexture(const DrawItem& item, int w, int h) {
  // The holes in the picture's own pixels (y down), unrotated and unflipped, so that the key
  // stays the same while the picture moves, turns or mirrors.
  struct PixelHole {
    float x, y, w, h, rotation;
    const Sprite* shape;
  };
  const float kDegToRad = 3.14159265f / 180.0f;
  float ir = -item.rotation * kDegToRad;
  float ic = std::cos(ir), is = std::sin(ir);
  std::vector<PixelHole> holes;
  std::string key = (item.sprite ? item.sprite->name : std::string("#")) + "|" + std::to_string(w) +
                    "x" + std::to_string(h);
  for (const DrawHole& hole : item.holes) {
    Vector2 d{hole.center.x - item.center.x, hole.center.y - item.center.y};
    Vector2 local{d.x * ic - d.y * is, d.x * is + d.y * ic};
    // For an unrotated 4x2 item at 400x200 pixels, a hole 1 to the right and 0.5 up lands at x
    // (0.25 + 0.5) * 400 = 300, y (0.5 - 0.25) * 200 = 50; a size of 1x1 becomes 100x100.
    PixelHole p{(local.x / item.size.x + 0.5f) * w, (0.5f - local.y / item.size.y) * h,
                hole.size.x / item.size.x * w,      hole.size.y / item.size.y * h,
                hole.rotation - item.rotation,      hole.shape.get()};
    // SDL mirrors the finished texture later, so the hole is mirrored beforehand to end up in its
    // right place: with w 400, 300 becomes 100 here and 300 again on screen.
    if (item.flipX) {
      p.x = w - p.x;
      p.rotation = -p.rotation;
    }
    if (item.flipY) {
      p.y = h - p.y;
      p.rotation = -p.rotation;
    }
    holes.push_back(p);
    // Rounding to whole pixels and degrees lets tiny shifts reuse a texture instead of cutting a
    // new one.
    key += "|" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
           std::to_string(std::lround(p.w)) + "," + std::to_string(std::lround(p.h)) + "," +
           std::to_string(std::lround(p.rotation)) + "," + (p.shape ? p.shape->name : "");
  }
  Masked& m = masked_[key];
  m.lastUsed = frame_;
  if (m.texture) return m.texture;

  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  bool filled = false;
  if (item.sprite) {
    std::filesystem::path png = Assets::Get().builtDir() / "art" / (item.sprite->name + ".png");
    std::filesystem::path svg = Assets::Get().sourceDir() / "art" / (item.sprite->name + ".svg");
    std::error_code ec;
    SDL_Surface* loaded = std::filesystem::exists(png, ec)   ? IMG_Load(png.c_str())
                          : std::filesystem::exists(svg, ec) ? IMG_Load(svg.c_str())
                                                             : nullptr;
    SDL_Surface* argb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (argb) {
      // Without this the SDL_BlitScaled fallback would blend into the empty surface instead of
      // copying the alpha as it is.
      SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
      filled = SDL_SoftStretchLinear(argb, nullptr, out, nullptr) == 0 ||
               SDL_BlitScaled(argb, nullptr, out, nullptr) == 0;
      SDL_FreeSurface(argb);
    }
  } else {
    // Opaque white, so that the colour modulation in DrawMasked gives the item's colour.
    filled = SDL_FillRect(out, nullptr, 0xffffffffu) == 0;
  }
  if (!filled) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  SDL_LockSurface(out);
  for (const PixelHole& p : holes) {
    if (p.w <= 0 || p.h <= 0) continue;
    // Half the diagonal reaches the corners at whatever angle the hole is turned: a 30x40 hole has
    // radius 25. The box around that circle, clamped to the picture, limits the pixels tested.
    float r = 0.5f * std::sqrt(p.w * p.w + p.h * p.h);
    int x0 = std::max(0, static_cast<int>(std::floor(p.x - r)));
    int x1 = std::min(w - 1, static_cast<int>(std::ceil(p.x + r)));
    int y0 = std::max(0, static_cast<int>(std::floor(p.y - r)));
    int y1 = std::min(h - 1, static_cast<int>(std::ceil(p.y + r)));
    float hr = p.rotation * kDegToRad;
    float hc = std::cos(hr), hs = std::sin(hr);
    for (int y = y0; y <= y1; ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
      for (int x = x0; x <= x1; ++x) {
        // Into the hole's frame, y up.
        float dx = x + 0.5f - p.x, dy = p.y - (y + 0.5f);
        float u = (dx * hc + dy * hs) / p.w + 0.5f;
        float v = (-dx * hs + dy * hc) / p.h + 0.5f;
        if (u < 0 || u > 1 || v < 0 || v > 1) continue;
        float cut = 0;
        if (p.shape) {
          cut = p.shape->AlphaAt(u, v);
        } else {
          float eu = u - 0.5f, ev = v - 0.5f;
          // A hole without a shape is the ellipse within its rectangle: at u = v = 0.1 the sum is
          // 0.16 + 0.16 = 0.32, above 0.25, so that corner is not cut.
          cut = eu * eu + ev * ev <= 0.25f ? 1.0f : 0.0f;
        }
        if (cut <= 0) continue;
        Uint32 px = row[x];
        Uint32 a = px >> 24;
        // Alpha is scaled by what the hole leaves: 200 with a cut of 0.25 becomes 150. Overlapping
        // holes multiply, and the colour bits stay as they are.
        a = static_cast<Uint32>(std::lround(a * (1.0f - std::min(cut, 1.0f))));
        row[x] = (px & 0x00ffffffu) | (a << 24);
      }
    }
  }
  SDL_UnlockSurface(out);
  m.texture = SDL_CreateTextureFromSurface(renderer_, out);
  SDL_FreeSurface(out);
  if (m.texture) SDL_SetTextureBlendMode(m.texture, SDL_BLENDMODE_BLEND);
  return m.texture;
}

// Draws an item with holes and returns true when it is dealt with, which includes an item too
// small to cover a pixel; that early return also keeps zero sizes from the divisions in
// MaskedTexture. False sends DrawSprite on to draw the picture without holes, as for sizes above
// 4096 pixels.
bool SdlRenderer::DrawMasked(const DrawItem& item, const SDL_Rect& vp, const Rect& view) {
  const float sx = vp.w / view.width;
  const float sy = vp.h / view.height;
  int w = static_cast<int>(std::lround(item.size.x * sx));
  int h = static_cast<int>(std::lround(item.size.y * sy));
  if (w <= 0 || h <= 0) return true;
  if (w > 4096 || h > 4096) return false;
  SDL_Texture* texture = MaskedTexture(item, w, h);
  if (!texture) return false;
  const Color& c = item.color;
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
  float cx = vp.x + (item.center.x - view.x) * sx;
  float cy = vp.y + (view.y + view.height - item.center.y) * sy;
  SDL_FRect dst{std::round(cx - w / 2.0f), std::round(cy - h / 2.0f), static_cast<float>(w),
                static_cast<float>(h)};
  int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
  if (std::fabs(item.rotation) < 0.01f && flip == 0) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  } else {
    SDL_FPoint pivot{cx - dst.x, cy - dst.y};
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, -item.rotation, &pivot,
                      static_cast<SDL_RendererFlip>(flip));
  }
  return true;
}

// Renders a text once for its content, pixel size and colour, then reuses the texture. Alpha is
// not part of the key but set per draw, so fading text is not rendered again. Text under 2 pixels
// high, or without a usable font, is left out.
void SdlRenderer::DrawText(const DrawItem& item, const SDL_Rect& vp, const Rect& view) {
  if (item.text.empty()) return;
  const float sy = vp.h / view.height;
  const float sx = vp.w / view.width;
  // Font sizes are in world units: with 720 pixels for a view 10 high, 0.5 becomes 0.5 * 72 = 36
  // pixels.
  int pixelSize = static_cast<int>(std::lround(item.fontSize * sy));
  if (pixelSize < 2) return;
  TTF_Font* font = FontOf(pixelSize);
  if (!font) return;
  // Text is rendered in its colour: colour modulation would put every line on the software
  // renderer's slow path.
  const Color& c = item.color;
  SDL_Color ink{Byte(c.r), Byte(c.g), Byte(c.b), 255};
  int inkKey = (ink.r << 16) | (ink.g << 8) | ink.b;
  auto key = std::make_tuple(item.text, pixelSize, inkKey);
  TextTexture& tt = texts_[key];
  if (!tt.texture) {
    int wrap = std::max(1, static_cast<int>(item.size.x * sx));
    int lineWidth = 0, lineHeight = 0;
    bool oneLine = item.text.find('\n') == std::string::npos &&
                   TTF_SizeUTF8(font, item.text.c_str(), &lineWidth, &lineHeight) == 0 &&
                   lineWidth <= wrap;
    // A line that fits is rendered just as wide as it is; wrapped text may take the whole width.
    SDL_Surface* s = oneLine ? TTF_RenderUTF8_Blended(font, item.text.c_str(), ink)
                             : TTF_RenderUTF8_Blended_Wrapped(font, item.text.c_str(), ink,
                                                              static_cast<Uint32>(wrap));
    if (!s) {
      // The lookup above already made an entry; removing it keeps texts_ free of entries without a
      // texture and lets the next draw try again.
      texts_.erase(key);
      return;
    }
    tt.texture = SDL_CreateTextureFromSurface(renderer_, s);
    tt.width = s->w;
    tt.height = s->h;
    SDL_FreeSurface(s);
    if (!tt.texture) {
      texts_.erase(key);
      return;
    }
    SDL_SetTextureBlendMode(tt.texture, SDL_BLENDMODE_BLEND);
  }
  tt.lastUsed = frame_;
  float boxW = item.size.x * sx;
  float boxH = item.size.y * sy;
  float cx = vp.x + (item.center.x - view.x) * sx;
  float cy = vp.y + (view.y + view.height - item.center.y) * sy;
  // With the centre at 400, a box of 200 and a text of 80, left starts at 300, right at 420 and
  // centred at 360.
  float x = item.alignment < 0   ? cx - boxW / 2
            : item.alignment > 0 ? cx + boxW / 2 - tt.width
                                 : cx - tt.width / 2.0f;
  float y = item.verticalAlignment > 0   ? cy - boxH / 2
            : item.verticalAlignment < 0 ? cy + boxH / 2 - tt.height
                                         : cy - tt.height / 2.0f;
  SDL_SetTextureAlphaMod(tt.texture, Byte(c.a));
  SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(tt.width),
                static_cast<float>(tt.height)};
  SDL_RenderCopyF(renderer_, tt.texture, nullptr, &dst);
}

namespace {

// Writes the surface as a PNG, making the parent directory first; if that fails, opening the file
// fails and reports it. On a later failure the partial file is removed and error says why.
bool WritePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Written under another name and renamed once complete, so a full disk leaves no
  // truncated picture under the real name.
  std::filesystem::path partial = file;
  partial += ".partial";
  SDL_RWops* out = SDL_RWFromFile(partial.c_str(), "wb");
  if (!out) {
    error = SDL_GetError();
    return false;
  }
  // The 0 leaves the stream open, so the close below can be checked by itself.
  bool ok = IMG_SavePNG_RW(surface, out, 0) == 0;
  if (!ok) error = SDL_GetError();
  // Closing flushes what is buffered; a full disk often shows only here.
  if (SDL_RWclose(out) != 0 && ok) {
    ok = false;
    error = SDL_GetError();
  }
  if (ok) {
    std::filesystem::rename(partial, file, ec);
    if (ec) {
      ok = false;
      error = ec.message();
    }
  }
  if (!ok) std::filesystem::remove(partial, ec);
  return ok;
}

}  // namespace

// Belongs after drawing and before the window is presented, as SDL does not promise the back
// buffer's content afterwards. The RGB24 surface has no alpha, so the saved picture is opaque.
bool SdlRenderer::Capture(const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!rgb) {
    error = SDL_GetError();
    return false;
  }
  // The pitch is passed on because rows may be padded to more than w * 3 bytes.
  bool ok =
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb->pixels, rgb->pitch) == 0;
  if (!ok) error = SDL_GetError();
  if (ok) ok = WritePng(rgb, file, error);
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace hv
