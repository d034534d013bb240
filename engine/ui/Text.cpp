#include "engine/ui/Text.h"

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
    return {};
  });
}

}  // namespace hv
