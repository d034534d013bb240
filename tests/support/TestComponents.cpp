/*
 * Registers two test components, naming their fields and operations for the engine, and gives
 * Recorder its journal. The lifecycle handlers go through Note, which appends to one list shared
 * by the Recorders of the process, so a test can read the order of calls across objects.
 */
#include "tests/support/TestComponents.h"

#include "engine/core/Log.h"

HV_ENUM(hv::test::Mood, {hv::test::Mood::Calm, "Calm"}, {hv::test::Mood::Happy, "Happy"},
        {hv::test::Mood::Sleepy, "Sleepy"});

namespace hv::test {

// The list outlives the Recorder that wrote to it, so entries stay for the next test unless
// someone clears them.
std::vector<std::string>& Recorder::Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void Recorder::Note(const std::string& what) {
  Journal().push_back((label.empty() ? name() : label) + ":" + what);
}

// The note comes before the throw, so the journal shows the failing call too.
void Recorder::Update() {
  Note("Update");
  if (throwInUpdate) throw std::runtime_error("boom");
}

HV_REGISTER_COMPONENT(Recorder) {
  r.Field("label", &Recorder::label);
  r.Field("throwInUpdate", &Recorder::throwInUpdate);
}

HV_REGISTER_COMPONENT(Everything) {
  r.Field("flag", &Everything::flag);
  r.Field("count", &Everything::count);
  r.Field("amount", &Everything::amount);
  r.Field("text", &Everything::text);
  r.Field("v2", &Everything::v2);
  r.Field("v3", &Everything::v3);
  r.Field("color", &Everything::color);
  r.Field("mood", &Everything::mood);
  r.Field("numbers", &Everything::numbers);
  r.Field("objects", &Everything::objects);
  r.Field("target", &Everything::target);
  r.Field("peer", &Everything::peer);
  r.Field("sprite", &Everything::sprite);
  r.Field("onPoke", &Everything::onPoke);
  r.Op("Poke", &Everything::Poke);
  r.Op("Add", &Everything::Add);
  r.Op("Scale", &Everything::Scale);
  r.Op("Say", &Everything::Say);
  r.Op("Grab", &Everything::Grab);
  r.Op("Fail", &Everything::Fail);
  r.Op("Fire", &Everything::Fire);
  // An empty string means no complaint: a count of 0 passes, -1 gives the message.
  r.Check([](const Everything& e) -> std::string {
    return e.count < 0 ? "count: must not be negative" : "";
  });
}

}  // namespace hv::test
