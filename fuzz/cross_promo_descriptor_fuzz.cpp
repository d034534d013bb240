// libFuzzer target: bytes taken as a downloaded cross-promotion descriptor. Whatever the bytes,
// the parse ends in a descriptor or none, never a crash or a sanitizer report; a descriptor
// keeps at most the capped number of apps, never the running app itself, and no app id can
// reach past the "id" query of its store address.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/Application.h"
#include "services/crosspromo/SelfCrossPromotionHandler.h"

namespace {

bool PlainQuery(const std::string& q) {
  for (size_t i = 0; i < q.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(q[i]);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') continue;
    if (c != '%' || i + 2 >= q.size() || !std::isxdigit(static_cast<unsigned char>(q[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(q[i + 2])))
      return false;
    i += 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string self = hv::Application::identifier();
  static hv::SelfCrossPromotionHandler handler;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto d = hv::SelfCrossPromotionHandler::parseResponse(text);
  if (!d) return 0;
  if (d->AppsCount != static_cast<int>(d->Items.size())) std::abort();
  if (d->AppsCount > hv::SelfCrossPromotionHandler::kMaxApps) std::abort();
  const std::string prefix = handler.StoreDetailsPage + "?id=";
  for (const hv::AppItem& item : d->Items) {
    if (item.Id && *item.Id == self) std::abort();
    const std::string url = handler.StoreUrl(item.Id.value_or(""));
    if (url.compare(0, prefix.size(), prefix) != 0) std::abort();
    if (!PlainQuery(url.substr(prefix.size()))) std::abort();
  }
  return 0;
}
