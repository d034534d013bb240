// What the desktop services draw over the game: test adverts at their place
// and size, the consent form and toasts. One surviving canvas above every
// scene's canvases, rebuilt if something destroyed it.

#include <cmath>
#include <cstdio>

#include "engine/core/Registry.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/GrownUpCheck.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hv {

namespace {

constexpr int kOverlayOrder = 32000;
const Color kAdFill{1.0f, 0.93f, 0.62f, 1};     // soft yellow
const Color kAdEdge{0.35f, 0.27f, 0.12f, 1};    // dark brown outline
const Color kFullFill{0.78f, 0.9f, 1.0f, 1};    // pale sky
const Color kFormFill{0.98f, 0.97f, 0.93f, 1};  // paper
const Color kShade{0.05f, 0.07f, 0.12f, 0.55f};
const Color kButton{0.38f, 0.74f, 0.45f, 1};  // leaf green
const Color kButtonNo{0.93f, 0.55f, 0.45f, 1};
const Color kInk{0.16f, 0.14f, 0.12f, 1};
const Color kKey{0.36f, 0.55f, 0.86f, 1};    // soft blue
const Color kDotOff{0.8f, 0.78f, 0.74f, 1};  // grey
const Color kDotOn{0.38f, 0.74f, 0.45f, 1};  // leaf green

// Makes a flat coloured rectangle as a child of parent. Presses are switched off by default, so
// decoration such as fills, dots and the toast never swallows a tap. A box that has to catch
// presses gets raycastTarget switched back on by its caller.
GameObject* Box(World& w, const char* name, Transform* parent, Vector2 size, Vector2 pos,
                Color color) {
  GameObject* go = w.CreateObject(name, parent, true);
  go->rectTransform()->sizeDelta = size;
  go->rectTransform()->SetAnchoredPosition(pos);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  img->raycastTarget = false;
  return go;
}

// Returns the Text rather than the object, so fixed wording can be assigned straight on the call.
// Labels created without text are filled in further down by UpdateOverlay, which finds them by
// name.
Text* Label(World& w, const char* name, Transform* parent, Vector2 size, Vector2 pos, int fontSize,
            Color color = kInk) {
  GameObject* go = w.CreateObject(name, parent, true);
  go->rectTransform()->sizeDelta = size;
  go->rectTransform()->SetAnchoredPosition(pos);
  auto* t = go->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

/// A framed box: the edge colour behind, the fill inset by `edge` units.
GameObject* Framed(World& w, const char* name, Transform* parent, Color fill, float edge) {
  // The 100 by 100 size is only a starting value. SetBoxSize gives the real one: right after
  // building for the panels, and whenever the advert is shown for the banner and the MREC.
  GameObject* outer = Box(w, name, parent, {100, 100}, {0, 0}, kAdEdge);
  GameObject* inner =
      Box(w, "Fill", outer->transform(), {100 - 2 * edge, 100 - 2 * edge}, {0, 0}, fill);
  (void)inner;
  return outer;
}

// Resizes both rectangles of a Framed box, because the fill has its own size and does not follow
// the outer one. The child is found by the name "Fill" that Framed gives it. With an edge of 6, a
// size of 1200 by 760 leaves a fill of 1188 by 748.
void SetBoxSize(GameObject* framed, Vector2 size, float edge) {
  framed->rectTransform()->sizeDelta = size;
  if (auto* fill = framed->transform()->Find("Fill"))
    fill->gameObject()->rectTransform()->sizeDelta = {size.x - 2 * edge, size.y - 2 * edge};
}

// Returns where the centre of a box goes, measured from the middle of the 1920 by 1080 canvas with
// y upwards, so that its edges touch the chosen screen edges. A 320 by 50 box at Bottom gets x 0
// and y -540 + 25 = -515; at TopRight it gets 960 - 160 = 800 and 540 - 25 = 515. Center keeps
// both zeros.
Vector2 PlaceOnScreen(AdPosition p, Vector2 size) {
  const float hw = 960, hh = 540;
  float x = 0, y = 0;
  switch (p) {
    case AdPosition::Top:
      y = hh - size.y / 2;
      break;
    case AdPosition::Bottom:
      y = -hh + size.y / 2;
      break;
    case AdPosition::TopLeft:
      x = -hw + size.x / 2, y = hh - size.y / 2;
      break;
    case AdPosition::TopRight:
      x = hw - size.x / 2, y = hh - size.y / 2;
      break;
    case AdPosition::BottomLeft:
      x = -hw + size.x / 2, y = -hh + size.y / 2;
      break;
    case AdPosition::BottomRight:
      x = hw - size.x / 2, y = -hh + size.y / 2;
      break;
    case AdPosition::Center:
      break;
  }
  return {x, y};
}

// Box leaves presses off, so they are switched on again for the button's own image. The label on
// top keeps them off and covers the same area, which lets a tap on the words reach the button.
GameObject* MakeButton(World& w, const char* name, Transform* parent, Vector2 size, Vector2 pos,
                       Color color, const char* label, int fontSize, std::function<void()> fn) {
  GameObject* go = Box(w, name, parent, size, pos, color);
  go->GetComponent<Image>()->raycastTarget = true;
  auto* b = go->AddComponent<Button>();
  b->AddListener(std::move(fn));
  Label(w, "Label", go->transform(), size, {0, 0}, fontSize, Color::white())->text = label;
  return go;
}

}  // namespace

/// Marks the overlay's root; the module finds its parts by name.
class ServiceOverlay : public Component {};

HV_REGISTER_COMPONENT(ServiceOverlay) {}

// Works in two stages: the first call with something to show builds every part, and each later
// call only copies the services' state into those parts. The parts are looked up by name and not
// kept as pointers, so a name changed in the building stage must be changed in the lookups below
// as well.
void DesktopServices::UpdateOverlay() {
  World& w = world_;
  // The root is kept as a handle, not a pointer, so one that was destroyed resolves to null and is
  // built again below.
  GameObject* root = w.Resolve(overlay_);
  AdScreenState s = ads_->screen();
  const bool check = GrownUpCheck::showing();
  // The early return applies only while there is no root. Once the overlay exists the code must
  // run on even when nothing is showing, because that is what hides the parts that were visible
  // before.
  if (!root && !s.banner.shown && !s.mrec.shown && !s.fullScreen && !consent_->formShowing() &&
      toasts_->current().empty() && !check && !share_->showing())
    return;  // nothing to draw yet: no overlay objects in worlds that never show anything
  if (!root) {
    root = w.CreateObject("Service Overlay", nullptr, true);
    // The layout uses 1920 by 1080 units, and the scale of 0.01 turns that into 19.2 by 10.8 world
    // units.
    root->rectTransform()->sizeDelta = {1920, 1080};
    root->transform()->SetLocalScale({0.01f, 0.01f, 1});
    root->AddComponent<Canvas>()->sortingOrder = kOverlayOrder;
    root->AddComponent<ServiceOverlay>();
    w.DontDestroyOnLoad(root);
    Transform* t = root->transform();

    GameObject* banner = Framed(w, "Banner", t, kAdFill, 4);
    Label(w, "Text", banner->transform(), {1900, 80}, {0, 0}, 30);
    GameObject* mrec = Framed(w, "MREC", t, kAdFill, 5);
    Label(w, "Text", mrec->transform(), {280, 230}, {0, 0}, 30);

    GameObject* full = Box(w, "FullScreen", t, {1920, 1080}, {0, 0}, kAdEdge);
    full->GetComponent<Image>()->raycastTarget = true;  // nothing behind it takes a press
    // The fill is 40 units smaller each way than the box behind it, which leaves a 20 unit border
    // all round.
    Box(w, "Fill", full->transform(), {1880, 1040}, {0, 0}, kFullFill);
    Label(w, "Title", full->transform(), {1600, 160}, {0, 250}, 110);
    Label(w, "Kind", full->transform(), {1600, 100}, {0, 90}, 64);
    Label(w, "Unit", full->transform(), {1600, 60}, {0, -10}, 34);
    Label(w, "Countdown", full->transform(), {1600, 100}, {0, -200}, 60);
    // Centred at 840, 420 with a size of 150, the button reaches to 915 and 495, which keeps it 25
    // units inside the fill's edges at 940 and 520. It is there from the start, also while a
    // reward is still counting down.
    MakeButton(w, "Close", full->transform(), {150, 150}, {840, 420}, kAdEdge, "X", 80,
               [this] { ads_->CloseFullScreen(); });
    full->AddComponent<Dialog>()->backAction = [this] { ads_->CloseFullScreen(); };

    GameObject* form = Box(w, "ConsentForm", t, {1920, 1080}, {0, 0}, kShade);
    // The shade covers the whole canvas and takes the presses that miss the panel, so the game
    // behind cannot be operated while the form is up.
    form->GetComponent<Image>()->raycastTarget = true;
    GameObject* paper = Framed(w, "Panel", form->transform(), kFormFill, 6);
    SetBoxSize(paper, {1200, 760}, 6);
    Label(w, "Title", paper->transform(), {1100, 120}, {0, 260}, 72)->text = "Your privacy choices";
    Label(w, "Body", paper->transform(), {1100, 220}, {0, 80}, 40)->text =
        "A grown-up decides whether the adverts in this game\n"
        "may use information about this device.";
    Label(w, "Note", paper->transform(), {1100, 60}, {0, -60}, 30)->text =
        "(A consent form of the desktop test services)";
    MakeButton(w, "Agree", paper->transform(), {420, 140}, {-250, -240}, kButton, "Agree", 52,
               [this] { consent_->Answer(true); });
    MakeButton(w, "Decline", paper->transform(), {420, 140}, {250, -240}, kButtonNo, "Do not agree",
               44, [this] { consent_->Answer(false); });
    // The form waits for an answer: the back key is taken and leaves it up.
    form->AddComponent<Dialog>()->backAction = [] {};

    // The share sheet of the desktop: where the picture went, and its folder.
    GameObject* share = Box(w, "SharePanel", t, {1920, 1080}, {0, 0}, kShade);
    share->GetComponent<Image>()->raycastTarget = true;
    GameObject* sheet = Framed(w, "Panel", share->transform(), kFormFill, 6);
    SetBoxSize(sheet, {1240, 640}, 6);
    Label(w, "Title", sheet->transform(), {1100, 110}, {0, 200}, 72)->text = "Picture saved!";
    Label(w, "Body", sheet->transform(), {1160, 200}, {0, 30}, 34);
    MakeButton(w, "OpenFolder", sheet->transform(), {440, 140}, {-250, -200}, kButton,
               "Open folder", 50, [this] { share_->OpenFolder(); });
    MakeButton(w, "Close", sheet->transform(), {440, 140}, {250, -200}, kButtonNo, "Close", 50,
               [this] { share_->Close(); });
    share->AddComponent<Dialog>()->backAction = [this] { share_->Close(); };

    // The grown-up check: the numbers as words, a big keypad and a way out.
    GameObject* gate = Box(w, "GrownUpCheck", t, {1920, 1080}, {0, 0}, kShade);
    gate->GetComponent<Image>()->raycastTarget = true;  // taps beside the panel do nothing
    GameObject* card = Framed(w, "Panel", gate->transform(), kFormFill, 6);
    SetBoxSize(card, {1400, 900}, 6);
    // Shifted left to make room for Cancel: the title spans -600 to 300 and the button 350 to 650.
    Label(w, "Title", card->transform(), {900, 100}, {-150, 360}, 64)->text = "For grown-ups";
    Label(w, "Ask", card->transform(), {1300, 60}, {0, 260}, 40);
    Label(w, "Words", card->transform(), {1300, 90}, {0, 170}, 64);
    for (int i = 0; i < GrownUpCheck::kDigits; ++i) {
      std::string name = "Dot" + std::to_string(i);
      // Centres the row whatever the digit count: three dots would stand at -100, 0 and 100, four
      // at -150, -50, 50 and 150. Dividing by 2.0f keeps the half steps that an even count needs.
      Box(w, name.c_str(), card->transform(), {60, 60},
          {(i - (GrownUpCheck::kDigits - 1) / 2.0f) * 100, 70}, kDotOff);
    }
    for (int d = 0; d < 10; ++d) {
      int key = (d + 1) % 10;  // 1 2 3 4 5 / 6 7 8 9 0
      std::string name = "Key" + std::to_string(key);
      std::string label = std::to_string(key);
      // Five columns 240 apart, from -480 to 480, in two rows. For d = 7 the key is 8, the column
      // is 7 % 5 - 2 = 0, so x is 0, and y is -280 in the lower row.
      float x = static_cast<float>(d % 5 - 2) * 240;
      float y = d < 5 ? -90.0f : -280.0f;
      // The digit is captured by value, since the press comes long after the loop variable is
      // gone.
      MakeButton(w, name.c_str(), card->transform(), {200, 160}, {x, y}, kKey, label.c_str(), 90,
                 [key] { GrownUpCheck::Press(key); });
    }
    MakeButton(w, "Cancel", card->transform(), {300, 120}, {500, 360}, kButtonNo, "Cancel", 48,
               [] { GrownUpCheck::Cancel(); });
    gate->AddComponent<Dialog>()->backAction = [] { GrownUpCheck::Cancel(); };

    // Presses stay off here, so a toast does not block the game beneath it.
    GameObject* toast = Box(w, "Toast", t, {900, 110}, {0, -330}, {0.15f, 0.15f, 0.18f, 0.9f});
    Label(w, "Text", toast->transform(), {880, 100}, {0, 0}, 40, Color::white());
    overlay_ = root->handle();
  }

  // Follow the main camera, so the overlay sits on the screen whatever the scene does.
  if (GameObject* cam = w.FindWithTag("MainCamera")) {
    Vector3 p = cam->transform()->position();
    // Only x and y follow the camera; z stays 0. When no object carries the tag, the overlay keeps
    // its last position.
    root->transform()->SetPosition({p.x, p.y, 0});
  }
  Transform* t = root->transform();
  // Shared by the banner and the MREC. A hidden surface is switched off and left as it is; size,
  // place and text are written again on each call while it is shown.
  auto surface = [&](const char* name, const AdScreenState::Surface& sf, const char* kind) {
    GameObject* go = t->Find(name)->gameObject();
    go->SetActive(sf.shown);
    if (!sf.shown) return;
    Vector2 size{static_cast<float>(sf.size.width), static_cast<float>(sf.size.height)};
    // The edge must match the thickness given to Framed when the part was built: 5 for the MREC, 4
    // for the banner. The first letter of kind tells them apart.
    SetBoxSize(go, size, kind[0] == 'M' ? 5 : 4);
    go->rectTransform()->SetAnchoredPosition(PlaceOnScreen(sf.position, size));
    auto* text = go->transform()->Find("Text")->gameObject();
    text->rectTransform()->sizeDelta = {size.x - 20, size.y - 10};
    std::string label = std::string("TEST ADVERT\n") + kind + " " + std::to_string(sf.size.width) +
                        "x" + std::to_string(sf.size.height);
    // The later cases overwrite the earlier ones, so their order matters. A 320 by 50 banner
    // starts with font 24 and ends with two lines at 17; one of 728 by 90 gets a single line at
    // 30; a 300 by 250 surface keeps the label with its dimensions.
    int fontSize = size.y < 60 ? 24 : 30;
    if (size.y < 120) label = std::string("TEST ADVERT - ") + kind + " " + sf.unit;
    // A half-width banner puts the unit on a line of its own, small enough for both to fit.
    if (size.y < 120 && size.x < 600) {
      label = std::string("TEST ADVERT - ") + kind + "\n" + sf.unit;
      fontSize = 17;
    }
    text->GetComponent<Text>()->text = label;
    text->GetComponent<Text>()->fontSize = fontSize;
  };
  surface("Banner", s.banner, "Banner");
  surface("MREC", s.mrec, "MREC");

  GameObject* full = t->Find("FullScreen")->gameObject();
  full->SetActive(s.fullScreen);
  if (s.fullScreen) {
    Transform* ft = full->transform();
    ft->Find("Title")->gameObject()->GetComponent<Text>()->text = "TEST ADVERT";
    const char* kind = s.kind == FullScreenKind::Rewarded  ? "Rewarded advert"
                       : s.kind == FullScreenKind::AppOpen ? "App-open advert"
                                                           : "Interstitial advert";
    ft->Find("Kind")->gameObject()->GetComponent<Text>()->text = kind;
    ft->Find("Unit")->gameObject()->GetComponent<Text>()->text = s.fullScreenUnit;
    // Left empty for the other kinds and still written to the label, which clears the countdown of
    // an earlier rewarded advert.
    std::string countdown;
    if (s.kind == FullScreenKind::Rewarded) {
      if (s.rewardEarned) {
        countdown = "Reward earned! Tap X to go back";
      } else {
        // Rounding up keeps the count from reaching 0 early: 4.2 seconds left reads 5, and 0.3
        // reads 1.
        countdown =
            "Reward in " + std::to_string(static_cast<int>(std::ceil(s.rewardRemaining))) + " s";
      }
    }
    ft->Find("Countdown")->gameObject()->GetComponent<Text>()->text = countdown;
  }
  t->Find("ConsentForm")->gameObject()->SetActive(consent_->formShowing());

  GameObject* sharePanel = t->Find("SharePanel")->gameObject();
  sharePanel->SetActive(share_->showing());
  // back() needs a non-empty history. The body names the folder of the first file only, so
  // "/a/b/pic.png" is shown as "/a/b".
  if (share_->showing() && !share_->history().empty()) {
    const ShareRequest& r = share_->history().back();
    std::string body = r.files.empty()
                           ? std::string("Nothing to save")
                           : "It is in the folder:\n" +
                                 std::filesystem::path(r.files.front()).parent_path().string();
    sharePanel->transform()->Find("Panel")->Find("Body")->gameObject()->GetComponent<Text>()->text =
        body;
  }

  GameObject* gate = t->Find("GrownUpCheck")->gameObject();
  gate->SetActive(check);
  if (check) {
    Transform* card = gate->transform()->Find("Panel");
    card->Find("Words")->gameObject()->GetComponent<Text>()->text = GrownUpCheck::prompt();
    // While a wait is running this line replaces the instruction; the number words stay visible
    // beneath it.
    card->Find("Ask")->gameObject()->GetComponent<Text>()->text =
        GrownUpCheck::waitLeft() > 0 ? "Too many tries. Wait a moment, then tap:"
                                     : GrownUpCheck::purpose() + ", tap these numbers in order:";
    // Every dot is recoloured on each call, so the row also goes back to grey when the entry
    // starts over. With two digits entered, Dot0 and Dot1 are green.
    int done = GrownUpCheck::entered();
    for (int i = 0; i < GrownUpCheck::kDigits; ++i) {
      std::string name = "Dot" + std::to_string(i);
      card->Find(name)->gameObject()->GetComponent<Image>()->color = i < done ? kDotOn : kDotOff;
    }
  }

  GameObject* toast = t->Find("Toast")->gameObject();
  std::string msg = toasts_->current();
  // An empty message means no toast, so the box is hidden and its old text stays unseen until the
  // next message replaces it.
  toast->SetActive(!msg.empty());
  if (!msg.empty())
    toast->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text = msg;
}

}  // namespace hv
