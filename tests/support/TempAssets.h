#pragma once
// A throw-away asset folder (build.json, scenes/, prefabs/) for tests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hv::test {

/// Creates a temporary folder on construction and removes it on destruction.
class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-assets-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  /// Writes text to a file below the folder, creating folders on the way.
  std::filesystem::path Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path file = dir_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace hv::test
