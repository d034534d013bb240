/*
 * Registers the text component with checks on its font size and font name, and limits how much of
 * a long text is laid out.
 */
#include "engine/ui/Text.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

HV_ENUM(hv::TextAnchor, {hv::TextAnchor::UpperLeft, "UpperLeft"},
        {hv::TextAnchor::UpperCenter, "UpperCenter"}, {hv::TextAnchor::UpperRight, "UpperRight"},
        {hv::TextAnchor::MiddleLeft, "MiddleLeft"}, {hv::TextAnchor::MiddleCenter, "MiddleCenter"},
        {hv::TextAnchor::MiddleRight, "MiddleRight"}, {hv::TextAnchor::LowerLeft, "LowerLeft"},
        {hv::TextAnchor::LowerCenter, "LowerCenter"}, {hv::TextAnchor::LowerRight, "LowerRight"});

namespace hv {

HV_REGISTER_COMPONENT(Text) {
  r.Base<Graphic>();
  r.Field("text", &Text::text);
  r.Field("fontSize", &Text::fontSize);
  r.Field("alignment", &Text::alignment);
  r.Field("font", &Text::font);
  r.Check([](const Text& t) -> std::string {
    if (t.fontSize <= 0) return "fontSize: must be above 0";
    if (!t.font.empty() && !Assets::Get().HasFont(t.font))
      return "font: unknown font '" + t.font + "'";
    return {};
  });
}

}  // namespace hv

namespace hv {

std::string_view Text::LaidOut() const {
  if (text.size() <= kMaxLaidOut) return text;
  // text[end] is the first byte left out. If it is a continuation byte, the cut falls inside a
  // character: with a three-byte character at 4095 to 4097, end goes from 4096 back to 4095 and
  // the whole character is dropped.
  size_t end = kMaxLaidOut;
  // Back up to the start of a UTF-8 sequence so no character is split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Keyed on the byte size, so repeated calls with an unchanged text log only once.
  if (cutWarned_ != text.size()) {
    cutWarned_ = text.size();
    LogWarning("Text on '" + gameObject()->Path() + "': " + std::to_string(text.size()) +
               " bytes; only the first " + std::to_string(end) + " are laid out");
  }
  // The view points into text, so it holds only until text changes.
  return std::string_view(text).substr(0, end);
}

}  // namespace hv
