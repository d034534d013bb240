// The panel's icon crosses threads twice: checked, decoded and stored on the
// request thread, then decoded for the panel on a thread of its own. A panel
// destroyed while its icon decodes takes the decode with it. Runs under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include "tests/services/PromoFixture.h"
#include "tests/support/HostilePictures.h"

namespace hv {
namespace {

class PromoDecodeThreadTest : public PromoFixture {};

TEST_F(PromoDecodeThreadTest, TheLargestIconCrossesThreadsAndAPanelGoneMeanwhileIsLeftAlone) {
  {
    std::lock_guard lock(mutex);
    icons["a"] = hostile::PngOfSize(1024, 1024);
  }
  SetDescriptor(Descriptor(1, {{"org.example.one", "a"}}));
  AddPanel();
  Frames(1);
  Settle();
  ASSERT_TRUE(handler->PromoImage->sprite);
  EXPECT_EQ(handler->PromoImage->sprite->width, 1024);

  // From the cache the refresh starts the decode in the panel's first frame; the panel goes in
  // the next, with the decode most likely still running.
  for (int round = 0; round < 5; ++round) {
    Launch();
    SelfCrossPromotionHandler* h = AddPanel();
    Frames(1);
    world().Destroy(h->gameObject());
    Frames(2);
    Settle();
    EXPECT_EQ(SelfCrossPromotionHandler::DecodesRunning(), 0);
  }
}

}  // namespace
}  // namespace hv
