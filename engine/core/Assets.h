#pragma once
// Asset catalogue: sprites, audio clips and other named assets built from
// assets/ into the build tree. A sprite's name is its art path without extension.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace hv {

/// A picture: native size in pixels and, when loaded, an alpha mask for hit testing.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  float pixelsPerUnit = 100.0f;
  std::vector<uint8_t> alpha;  ///< width*height alpha values, row 0 at the top; empty if unknown
  /// A picture decoded at run time (a downloaded icon) is drawn from this file instead of the
  /// built art; `serial` tells two such pictures of one name apart.
  std::filesystem::path file;
  uint64_t serial = 0;
  /// Alpha 0..1 at a point given in 0..1 texture coordinates (v = 0 at the bottom); 1 without a
  /// mask. The mask of built art is read here, the first time it is asked for.
  float AlphaAt(float u, float v) const;
  /// Reads the mask from `png` on the first AlphaAt rather than now: most pictures are never
  /// hit-tested, and a scene being loaded then holds no masks beside the scene it replaces.
  void ReadMaskLater(std::filesystem::path png,
                     std::function<bool(const std::filesystem::path&, Sprite&)> decoder);
  /// True when the mask is in memory (given, or read on demand).
  bool MaskLoaded() const;

 private:
  struct LaterMask;
  std::shared_ptr<LaterMask> later_;
  const std::vector<uint8_t>& Mask() const;
};

/// A sound with its length in seconds.
struct AudioClip {
  std::string name;
  float length = 0;
  std::filesystem::path file;
};

using SpritePtr = std::shared_ptr<const Sprite>;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// The asset folders: sources (assets/) and built outputs (build tree assets/).
class Assets {
 public:
  static Assets& Get();

  /// Sets the source folder (scenes, prefabs, art and sound sources) and the built folder.
  void SetFolders(std::filesystem::path source, std::filesystem::path built);
  const std::filesystem::path& sourceDir() const { return source_; }
  const std::filesystem::path& builtDir() const { return built_; }

  /// Sprite by name; nullptr when there is no such art.
  SpritePtr GetSprite(const std::string& name);
  /// Clip by name; nullptr when there is no such sound.
  AudioClipPtr GetClip(const std::string& name);
  bool HasSprite(const std::string& name);
  bool HasClip(const std::string& name);
  /// Whether the build ships a font of that name (its file name without extension, e.g.
  /// "ComicNeue-Bold").
  bool HasFont(const std::string& name);
  /// Registers an in-memory sprite or clip (tests, generated assets).
  void AddSprite(Sprite sprite);
  void AddClip(AudioClip clip);
  /// Forgets every picture and sound read from a file that nothing holds any more (no loaded
  /// scene, prefab or surviving object refers to it); it is read again when asked for.
  /// Registered in-memory assets stay. Returns how many were forgotten.
  size_t ReleaseUnused();
  /// How many times ReleaseUnused forgot something: backends that keep their own copies
  /// (textures, decoded sounds) drop the copies of what is no longer loaded when it changes.
  uint64_t releases() const { return releases_.load(); }
  /// True while the sprite / clip is held in the catalogue.
  bool SpriteLoaded(const std::string& name);
  bool ClipLoaded(const std::string& name);
  /// Path of a prefab file, empty when missing.
  std::filesystem::path PrefabFile(const std::string& name) const;
  /// Decodes a picture file at run time (a downloaded icon) into a new sprite of that name;
  /// nullptr when the file is missing or is not an image the decoder reads.
  SpritePtr DecodeFile(const std::filesystem::path& file, const std::string& name,
                       float pixelsPerUnit);
  /// Optional hook that loads pixel data for a sprite (set by a backend that can decode PNG).
  void SetSpriteDecoder(std::function<bool(const std::filesystem::path&, Sprite&)> decoder);

 private:
  void ScanLocked();
  std::mutex mutex_;
  std::filesystem::path source_;
  std::filesystem::path built_;
  bool scanned_ = false;
  std::map<std::string, SpritePtr> sprites_;
  std::map<std::string, AudioClipPtr> clips_;
  std::map<std::string, bool> spriteNames_;
  std::map<std::string, bool> clipNames_;
  std::set<std::string> fontNames_;
  std::set<std::string> registered_;  // in-memory assets, which cannot be read again
  std::atomic<uint64_t> releases_{0};
  std::function<bool(const std::filesystem::path&, Sprite&)> decoder_;
};

/// How a field of type std::shared_ptr<const A> names and loads its asset.
template <class A>
struct AssetTraits;

template <>
struct AssetTraits<Sprite> {
  static constexpr const char* kKind = "sprite";
  static SpritePtr Load(const std::string& name) { return Assets::Get().GetSprite(name); }
};

template <>
struct AssetTraits<AudioClip> {
  static constexpr const char* kKind = "clip";
  static AudioClipPtr Load(const std::string& name) { return Assets::Get().GetClip(name); }
};

}  // namespace hv
