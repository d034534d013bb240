// libFuzzer target: bytes taken as the remote-configuration answer. The answer is read into
// values by key; its "AdsSettings" value, and the bytes themselves, are read as ad settings.
// Whatever the bytes, reading must end in values or a refusal, never a crash or a sanitizer
// report, and settings that were accepted must read back the same from their stored form (the
// next launch reads them from there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/DesktopServices.h"
#include "services/ads/AdsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto values = hv::DesktopRemoteConfig::ParseBody(body, error);
  if (!values && error.empty()) std::abort();  // a refusal always says why
  std::vector<std::string> texts{body};
  if (values)
    if (auto it = values->find("AdsSettings"); it != values->end()) texts.push_back(it->second);
  for (const std::string& text : texts) {
    hv::AdsRemoteSettings settings;
    const std::string before = settings.ToJson();
    if (!settings.FromJson(text)) {
      if (settings.ToJson() != before) std::abort();  // a refused value changes nothing
      continue;
    }
    if (settings.NextInterstitialDelay < 0 || settings.NextInterstitialDelay > 86400) std::abort();
    hv::AdsRemoteSettings stored;
    if (!stored.FromJson(settings.ToJson()) || stored.ToJson() != settings.ToJson()) std::abort();
  }
  return 0;
}
