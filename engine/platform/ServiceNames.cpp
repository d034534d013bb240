// Printable names of the platform services' enumerations (log lines, scripts).

#include "engine/platform/AdvertisingSdk.h"
#include "engine/platform/Services.h"

namespace hv {

// Maps enumeration values to fixed text through switches that have no default case, so a compiler
// can warn when a new enumerator is left out. The results are string literals, valid for the whole
// run and not to be freed.
const char* ConsentStatusName(ConsentStatus s) {
  switch (s) {
    case ConsentStatus::Unknown:
      return "Unknown";
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
  }
  // Reached only for a value outside the enumerators above, such as one cast from an integer.
  return "Unknown";
}

const char* AdPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return "Top";
    case AdPosition::Bottom:
      return "Bottom";
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomRight:
      return "BottomRight";
    case AdPosition::Center:
      return "Center";
  }
  // Keeps the result non-null for an unlisted value.
  return "Bottom";
}

const char* MaxAdContentRatingName(MaxAdContentRating r) {
  switch (r) {
    case MaxAdContentRating::G:
      return "G";
    case MaxAdContentRating::PG:
      return "PG";
    case MaxAdContentRating::T:
      return "T";
    case MaxAdContentRating::MA:
      return "MA";
  }
  // An unlisted rating is named MA.
  return "MA";
}

}  // namespace hv
