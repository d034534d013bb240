/*
 * Reads and writes achievement records as scene JSON and formats progress numbers for labels. A
 * read goes through three stages: the object check, a scan for unknown member names, then member
 * by member into a local record that replaces the target at the end. Writing emits the same member
 * names, so a written record passes the name scan when it is loaded again.
 */
#include "progress/Achievement.h"

#include <cstdio>

namespace hv {

std::string FormatProgress(float value) {
  char buffer[32];
  // Rounding to 7 digits hides the noise of widening a float, so 0.1f prints "0.1"; 12345678
  // prints "1.234568e+07". Output of this format fits well within 32 bytes.
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  return buffer;
}

namespace {

template <class T>
LoadErrors ReadMember(const json& j, const char* key, T& out, FieldContext& ctx, bool required) {
  // An absent optional member leaves out untouched, so the default from the struct stands.
  auto it = j.find(key);
  if (it == j.end())
    return required ? LoadErrors(std::string("missing \"") + key + "\"") : LoadErrors();
  if (auto e = FieldTraits<T>::Read(out, *it, ctx); !e.ok()) return std::move(e.Locate(key));
  return {};
}

}  // namespace

LoadErrors FieldTraits<Achievement>::Read(Achievement& v, const json& j, FieldContext& ctx) {
  static const char* const kMembers[] = {
      "Key",          "Name",           "Description", "IconIncomplete", "IconComplete",
      "RewardPoints", "TargetProgress", "Earned",      "currentProgress"};
  if (!j.is_object()) return "expected an achievement object";
  // Without this scan a misspelled optional member would be dropped silently and its default used.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* m : kMembers) known = known || it.key() == m;
    if (!known) return "unknown achievement member \"" + it.key() + "\"";
  }
  // Filled separately so that a failure at a later member leaves v as it was.
  Achievement a;
  LoadErrors e;
  if (e = ReadMember(j, "Key", a.Key, ctx, true); !e.empty()) return e;
  if (e = ReadMember(j, "Name", a.Name, ctx, true); !e.empty()) return e;
  if (e = ReadMember(j, "Description", a.Description, ctx, false); !e.empty()) return e;
  if (e = ReadMember(j, "IconIncomplete", a.IconIncomplete, ctx, false); !e.empty()) return e;
  if (e = ReadMember(j, "IconComplete", a.IconComplete, ctx, false); !e.empty()) return e;
  if (e = ReadMember(j, "RewardPoints", a.RewardPoints, ctx, false); !e.empty()) return e;
  if (e = ReadMember(j, "TargetProgress", a.TargetProgress, ctx, true); !e.empty()) return e;
  if (e = ReadMember(j, "Earned", a.Earned, ctx, false); !e.empty()) return e;
  if (e = ReadMember(j, "currentProgress", a.currentProgress, ctx, false); !e.empty()) return e;
  v = std::move(a);
  return {};
}

// Member names here must stay in step with kMembers, or Read refuses what Write produced.
json FieldTraits<Achievement>::Write(const Achievement& v, FieldContext& ctx) {
  return {{"Key", v.Key},
          {"Name", v.Name},
          {"Description", v.Description},
          {"IconIncomplete", FieldTraits<SpritePtr>::Write(v.IconIncomplete, ctx)},
          {"IconComplete", FieldTraits<SpritePtr>::Write(v.IconComplete, ctx)},
          {"RewardPoints", v.RewardPoints},
          {"TargetProgress", v.TargetProgress},
          {"Earned", v.Earned},
          {"currentProgress", v.currentProgress}};
}

}  // namespace hv
