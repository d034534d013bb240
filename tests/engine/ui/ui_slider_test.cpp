// Slider values, their bindings and slider drags.

#include "engine/core/Registry.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace hv::testing {

/// Records what bound calls reach it.
class UiSliderProbe : public Component {
 public:
  // Arguments are kept in call order, so comparing the whole vector checks how often a binding
  // fired as well as what it passed.
  std::vector<float> values;
  int pings = 0;
  void Set(float v) { values.push_back(v); }
  void Ping() { ++pings; }
};

// The strings given here are the ones an OperationCall uses to name its component and operation,
// so renaming either side alone breaks the bindings in the tests below.
HV_REGISTER_COMPONENT(UiSliderProbe) {
  r.Op("Set", &UiSliderProbe::Set);
  r.Op("Ping", &UiSliderProbe::Ping);
}

namespace {

class UiSliderTest : public UiFixture {
 protected:
  // A horizontal slider 400 units wide from x = -200 to 200.
  Slider* AddSlider(float lo, float hi) {
    // Centred on the canvas origin, the track maps a pointer x to the fraction (x + 200) / 400,
    // and the pointer tests derive their expected values from that.
    GameObject* go = Element("Slider", {0, 0}, {400, 40});
    go->AddComponent<Image>();  // the track: what the pointer hits
    Slider* s = go->AddComponent<Slider>();
    s->minValue = lo;
    s->maxValue = hi;
    return s;
  }
};

TEST_F(UiSliderTest, ValueIsClampedAndRoundedForWholeNumbers) {
  Slider* s = AddSlider(1, 10);
  struct Case {
    bool whole;
    float set;
    float want;
  };
  // Limits hold in both modes: 12 ends at 10 and -3 at 1, while with whole numbers 0.2 still ends
  // at 1, not 0. NAN has to come out as the minimum.
  const Case cases[] = {
      {false, 5.5f, 5.5f}, {false, 12, 10},  {false, -3, 1},  {true, 4.4f, 4},
      {true, 4.6f, 5},     {true, 9.7f, 10}, {true, 0.2f, 1}, {false, NAN, 1},
  };
  for (const Case& c : cases) {
    s->wholeNumbers = c.whole;
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.want) << "whole " << c.whole << " set " << c.set;
  }
  // Rounding has to be off again for 5.5 to survive. It lies halfway, (5.5 - 1) / (10 - 1) = 0.5,
  // and a normalized 2 is held at the upper end.
  s->wholeNumbers = false;
  s->SetValue(5.5f);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
  s->SetNormalizedValue(2);
  EXPECT_FLOAT_EQ(s->value(), 10);
}

TEST_F(UiSliderTest, BindingsGetTheNewValueOrAPlainCallAndOnlyOnChange) {
  Slider* s = AddSlider(0, 10);
  UiSliderProbe* probe = world.CreateObject("Probe")->AddComponent<UiSliderProbe>();
  // With passValue set, the new value takes the place of the stored 0.0f, which is why the probe
  // sees 3 and 10 and no zeros.
  s->onValueChanged.push_back({OperationCall{probe->gameObject(), "UiSliderProbe", "Set", 0.0f},
                               /*passValue=*/true});
  s->onValueChanged.push_back(
      {OperationCall{probe->gameObject(), "UiSliderProbe", "Ping", {}}, false});
  std::vector<float> heard;
  s->AddListener([&](float v) { heard.push_back(v); });

  s->SetValue(3);
  s->SetValue(3);   // unchanged: nobody is called
  s->SetValue(42);  // clamped to 10: the clamped value is passed
  // Changes the value silently: it reads 7 afterwards, yet bindings and listener have still heard
  // only 3 and 10.
  s->SetValueWithoutNotify(7);
  EXPECT_EQ(probe->values, (std::vector<float>{3, 10}));
  EXPECT_EQ(probe->pings, 2);
  EXPECT_EQ(heard, (std::vector<float>{3, 10}));
  EXPECT_FLOAT_EQ(s->value(), 7);
}

TEST_F(UiSliderTest, ACopiedSliderCallsIntoTheCopyNotTheOriginal) {
  Slider* s = AddSlider(0, 10);
  // The probe sits below the slider so that Instantiate copies both together. The copied binding
  // must then point at the copied probe, although it was set up with the original child.
  GameObject* child = world.CreateObject("Probe", s->transform());
  UiSliderProbe* probe = child->AddComponent<UiSliderProbe>();
  s->onValueChanged.push_back({OperationCall{child, "UiSliderProbe", "Set", 0.0f}, true});

  GameObject* copy = world.Instantiate(s->gameObject(), canvasObj->transform());
  auto* copiedSlider = copy->GetComponent<Slider>();
  auto* copiedProbe = copy->transform()->Find("Probe")->gameObject()->GetComponent<UiSliderProbe>();
  copiedSlider->SetValue(4);
  EXPECT_EQ(copiedProbe->values, (std::vector<float>{4}));
  EXPECT_TRUE(probe->values.empty());
  EXPECT_TRUE(copiedSlider->onValueChanged.at(0).passValue);
}

TEST_F(UiSliderTest, PressSetsTheValueWhereThePointerIsAndDraggingFollowsWithClamping) {
  Slider* s = AddSlider(0, 100);
  std::vector<float> heard;
  s->AddListener([&](float v) { heard.push_back(v); });

  Press({-100, 0});  // a quarter along
  EXPECT_NEAR(s->value(), 25, 1e-3);
  MoveTo({100, 30});  // off the track vertically: still follows along x
  EXPECT_NEAR(s->value(), 75, 1e-3);
  MoveTo({900, 0});  // far beyond the end
  EXPECT_FLOAT_EQ(s->value(), 100);
  Release({900, 0});
  input.FeedMouse(Screen({-100, 0}), false);  // hovering after the release changes nothing
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 100);
  // One notification each for 25, 75 and 100; neither the release nor the hover adds another.
  ASSERT_EQ(heard.size(), 3u);
}

TEST_F(UiSliderTest, DirectionReversesTheAxis) {
  Slider* s = AddSlider(0, 1);
  s->direction = SliderDirection::RightToLeft;
  // A quarter along from the left is three quarters from the right, hence 0.75.
  Press({-100, 0});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4);
  Release({-100, 0});

  s->direction = SliderDirection::BottomToTop;
  // The vertical direction measures along the height, so the track is turned upright: y = 100
  // gives (100 + 200) / 400 = 0.75.
  s->gameObject()->rectTransform()->sizeDelta = {40, 400};
  Press({0, 100});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4);
  Release({0, 100});
}

TEST_F(UiSliderTest, NonInteractableSliderIgnoresThePointer) {
  Slider* s = AddSlider(0, 1);
  s->interactable = false;
  Press({100, 0});
  MoveTo({150, 0});
  Release({150, 0});
  EXPECT_FLOAT_EQ(s->value(), 0);
  EXPECT_FALSE(ui.isDragging());
}

TEST_F(UiSliderTest, FillImageAndHandleShowTheValue) {
  Slider* s = AddSlider(0, 4);
  Image* fill = AddImage("Fill", {0, 0}, {400, 40}, s->gameObject());
  fill->raycastTarget = false;
  GameObject* handle = Element("Handle", {0, 0}, {30, 50}, s->gameObject());
  s->fillImage = fill;
  s->handleRect = handle->rectTransform();

  // 1 of 4 fills a quarter and puts the handle at -200 + 0.25 * 400 = -100.
  s->SetValue(1);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
  EXPECT_NEAR(handle->transform()->localPosition().x, -100, 1e-3);
  EXPECT_NEAR(handle->transform()->localPosition().y, 0, 1e-3) << "only the slider axis moves";
  // Skipping the notification must not skip the visuals: fill and handle still move to the end.
  s->SetValueWithoutNotify(4);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
  EXPECT_NEAR(handle->transform()->localPosition().x, 200, 1e-3);
}

}  // namespace
}  // namespace hv::testing
