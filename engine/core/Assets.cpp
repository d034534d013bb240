/*
 * Finds sprites, sound clips and fonts by name in a source folder and a built folder, and shares
 * one cached object per sprite or clip. The folders are scanned on the first lookup that needs the
 * names; after that a request builds an entry from file headers alone. Pixel alpha is left for the
 * first hit test that asks for it. One mutex guards the name sets and tables, and a sweep drops
 * entries that nobody outside still holds.
 */
#include "engine/core/Assets.h"

#include <atomic>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace hv {

namespace fs = std::filesystem;

// Shared state of a postponed mask read. Copies of a sprite point to the same one, so the file is
// decoded at most once for all of them.
struct Sprite::LaterMask {
  fs::path png;
  std::function<bool(const fs::path&, Sprite&)> decoder;
  std::once_flag once;
  std::vector<uint8_t> alpha;
  std::atomic<bool> read{false};
};

void Sprite::ReadMaskLater(fs::path png, std::function<bool(const fs::path&, Sprite&)> decoder) {
  later_ = std::make_shared<LaterMask>();
  later_->png = std::move(png);
  later_->decoder = std::move(decoder);
}

// An alpha already in the sprite wins over the postponed one. Otherwise the first caller decodes
// and concurrent callers wait in call_once. Decoding fills a temporary sprite, so this one's size
// never changes under its users; a failed decode leaves the mask empty.
const std::vector<uint8_t>& Sprite::Mask() const {
  if (!alpha.empty() || !later_) return alpha;
  LaterMask& m = *later_;
  std::call_once(m.once, [&] {
    Sprite decoded;
    // A file of another size than the one this sprite was made with gives no mask.
    if (m.decoder(m.png, decoded) && decoded.width == width && decoded.height == height)
      m.alpha = std::move(decoded.alpha);
    m.decoder = nullptr;
    // Set after the alpha is in place: MaskLoaded tests this flag first and may then look at the
    // vector without going through call_once.
    m.read = true;
  });
  return m.alpha;
}

bool Sprite::MaskLoaded() const {
  return !alpha.empty() || (later_ && later_->read && !later_->alpha.empty());
}

// Without a mask the sprite counts as solid. v runs upwards while rows run down, so in a 100x50
// sprite u 0.25, v 0.9 reads column 25, row 5. u = 1 or v = 0 already falls outside and gives 0.
float Sprite::AlphaAt(float u, float v) const {
  const std::vector<uint8_t>& mask = Mask();
  if (mask.empty() || width <= 0 || height <= 0) return 1.0f;
  int x = static_cast<int>(u * width);
  int y = static_cast<int>((1.0f - v) * height);
  if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
  return mask[static_cast<size_t>(y) * width + x] / 255.0f;
}

Assets& Assets::Get() {
  static Assets assets;
  return assets;
}

void Assets::SetFolders(fs::path source, fs::path built) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  built_ = std::move(built);
  scanned_ = false;
  sprites_.clear();
  clips_.clear();
}

void Assets::SetSpriteDecoder(std::function<bool(const fs::path&, Sprite&)> decoder) {
  std::lock_guard lock(mutex_);
  decoder_ = std::move(decoder);
  // Cached sprites took their decoder when they were made, so they are made anew with the new one.
  sprites_.clear();
}

SpritePtr Assets::DecodeFile(const fs::path& file, const std::string& name, float pixelsPerUnit) {
  static std::atomic<uint64_t> serial{0};
  std::function<bool(const fs::path&, Sprite&)> decoder;
  {
    // The decoder is copied under the lock and run outside it, so a slow decode doesn't hold up
    // other lookups.
    std::lock_guard lock(mutex_);
    decoder = decoder_;
  }
  std::error_code ec;
  if (!decoder || !fs::is_regular_file(file, ec)) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->pixelsPerUnit = pixelsPerUnit;
  if (!decoder(file, *sprite) || sprite->width <= 0 || sprite->height <= 0) return nullptr;
  sprite->file = file;
  // Tells apart sprites decoded from files even when they share a name; the first gets 1. The
  // result isn't entered in the catalogue.
  sprite->serial = ++serial;
  return sprite;
}

static std::string StemName(const fs::path& root, const fs::path& file) {
  fs::path rel = fs::relative(file, root);
  rel.replace_extension();
  return rel.generic_string();
}

// The caller must hold mutex_. The names stay as found until SetFolders asks for a new scan.
void Assets::ScanLocked() {
  if (scanned_) return;
  scanned_ = true;
  spriteNames_.clear();
  clipNames_.clear();
  std::error_code ec;
  // Names come from the sources (drawings, recipes) and from what the asset build made
  // (PNG, WAV); other files there, such as notes or half-built outputs, name nothing.
  const auto scan = [&](const fs::path& root, const char* ext, std::map<std::string, bool>& names) {
    if (!fs::is_directory(root, ec)) return;
    for (auto& e : fs::recursive_directory_iterator(root, ec))
      if (e.is_regular_file() && e.path().extension() == ext)
        names[StemName(root, e.path())] = true;
  };
  scan(source_ / "art", ".svg", spriteNames_);
  scan(built_ / "art", ".png", spriteNames_);
  scan(source_ / "sounds", ".recipe", clipNames_);
  scan(built_ / "sounds", ".wav", clipNames_);
  fontNames_.clear();
  if (fs::is_directory(built_ / "fonts", ec))
    for (auto& e : fs::directory_iterator(built_ / "fonts", ec))
      if (e.is_regular_file() && (e.path().extension() == ".otf" || e.path().extension() == ".ttf"))
        fontNames_.insert(e.path().stem().string());
}

static bool ReadPngSize(const fs::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
  if (b[0] != 0x89 || b[1] != 'P' || b[12] != 'I' || b[13] != 'H') return false;
  // PNG stores sizes with the high byte first: 0, 0, 5, 0 is 1280.
  w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

static bool ReadSvgSize(const fs::path& file, int& w, int& h) {
  std::ifstream in(file);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  std::smatch mw, mh;
  static const std::regex rw(R"(<svg[^>]*\swidth=\"([0-9.]+))");
  static const std::regex rh(R"(<svg[^>]*\sheight=\"([0-9.]+))");
  if (!std::regex_search(head, mw, rw) || !std::regex_search(head, mh, rh)) return false;
  // Fractions are cut off: a width of 12.7 gives 12.
  w = static_cast<int>(std::stof(mw[1]));
  h = static_cast<int>(std::stof(mh[1]));
  return true;
}

// Length of a PCM WAV file from its header.
static float ReadWavLength(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF") return 0;
  uint32_t byteRate = 0;
  while (in) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
    std::string chunk(id, 4);
    if (chunk == "fmt ") {
      std::string fmt(size, '\0');
      in.read(fmt.data(), size);
      if (size >= 12) std::memcpy(&byteRate, fmt.data() + 8, 4);
    } else if (chunk == "data") {
      // At 176400 bytes per second, 352800 bytes of data last 2 seconds. A data chunk met before
      // the format gives 0.
      return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
    } else {
      // Chunks are padded to even length: one of 5 bytes takes up 6.
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

SpritePtr Assets::GetSprite(const std::string& name) {
  std::lock_guard lock(mutex_);
  // Looked up before the scan, so added sprites are found without any file.
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  ScanLocked();
  if (!spriteNames_.count(name)) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  fs::path png = built_ / "art" / (name + ".png");
  std::error_code ec;
  // The built PNG's size is preferred; the drawing's serves until one exists.
  if (!ReadPngSize(png, sprite->width, sprite->height))
    ReadSvgSize(source_ / "art" / (name + ".svg"), sprite->width, sprite->height);
  if (decoder_ && fs::exists(png, ec)) sprite->ReadMaskLater(png, decoder_);
  sprites_[name] = sprite;
  return sprite;
}

AudioClipPtr Assets::GetClip(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  ScanLocked();
  if (!clipNames_.count(name)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->file = built_ / "sounds" / (name + ".wav");
  clip->length = ReadWavLength(clip->file);
  if (clip->length <= 0) clip->length = 1.0f;  // not built yet: a plausible one-second stand-in
  clips_[name] = clip;
  return clip;
}

bool Assets::HasSprite(const std::string& name) {
  std::lock_guard lock(mutex_);
  ScanLocked();
  return spriteNames_.count(name) || sprites_.count(name);
}

bool Assets::HasClip(const std::string& name) {
  std::lock_guard lock(mutex_);
  ScanLocked();
  return clipNames_.count(name) || clips_.count(name);
}

bool Assets::HasFont(const std::string& name) {
  std::lock_guard lock(mutex_);
  ScanLocked();
  return fontNames_.count(name) > 0;
}

void Assets::AddSprite(Sprite sprite) {
  std::lock_guard lock(mutex_);
  // Copied first, because the sprite is moved away below.
  std::string name = sprite.name;
  registered_.insert("sprite:" + name);
  sprites_[name] = std::make_shared<Sprite>(std::move(sprite));
}

void Assets::AddClip(AudioClip clip) {
  std::lock_guard lock(mutex_);
  std::string name = clip.name;
  registered_.insert("clip:" + name);
  clips_[name] = std::make_shared<AudioClip>(std::move(clip));
}

size_t Assets::ReleaseUnused() {
  std::lock_guard lock(mutex_);
  size_t released = 0;
  auto sweep = [&](auto& table, const char* kind) {
    for (auto it = table.begin(); it != table.end();) {
      // use_count 1: only the catalogue holds it.
      if (it->second.use_count() == 1 && !registered_.count(kind + it->first)) {
        it = table.erase(it);
        ++released;
      } else {
        ++it;
      }
    }
  };
  sweep(sprites_, "sprite:");
  sweep(clips_, "clip:");
  // Counts sweeps that dropped something, not entries; SdlAudio compares it with the last value it
  // saw to know when to clear its decoded sounds.
  if (released > 0) ++releases_;
  return released;
}

bool Assets::SpriteLoaded(const std::string& name) {
  std::lock_guard lock(mutex_);
  return sprites_.count(name) > 0;
}

bool Assets::ClipLoaded(const std::string& name) {
  std::lock_guard lock(mutex_);
  return clips_.count(name) > 0;
}

// Checked on disk at each call, not through the scan; an empty path means there is no such prefab.
fs::path Assets::PrefabFile(const std::string& name) const {
  fs::path p = source_ / "prefabs" / (name + ".json");
  std::error_code ec;
  return fs::exists(p, ec) ? p : fs::path();
}

}  // namespace hv
