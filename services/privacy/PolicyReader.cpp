/*
 * Loads the policy text once, cuts it into pages and shows them in a panel that outlives its
 * scene. Awake must run first, because it fills the page list that the display code indexes.
 * Showing the policy stores the address, returns to the first page and refreshes the panel; the
 * page buttons change the page number and use the same refresh, which keeps it in range.
 */
#include "services/privacy/PolicyReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/ads/AdsManager.h"

namespace hv {

PrivacyPolicyReader* PrivacyPolicyReader::Instance = nullptr;

// Works in two passes: lines are gathered into paragraphs, then paragraphs are packed into pages
// in order. Blank text gives no pages.
std::vector<std::string> PrivacyPolicyReader::Paginate(const std::string& text,
                                                       size_t charsPerPage) {
  // Paragraphs first: a wrapped line in the file is one line on screen, the panel wraps it.
  std::vector<std::string> paragraphs;
  std::string current;
  std::istringstream in(text);
  std::string line;
  // Skips an empty paragraph, so several blank lines in a row count as one break.
  auto flush = [&] {
    if (!current.empty()) paragraphs.push_back(current);
    current.clear();
  };
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Trailing spaces and carriage returns are already gone, so a line holding nothing else also
    // ends the paragraph.
    if (line.empty()) {
      flush();
    } else if (current.empty()) {
      current = line;
    } else {
      // A short first line without closing punctuation is the paragraph's heading.
      const bool heading = current.find('\n') == std::string::npos && current.size() < 40 &&
                           std::string(".,;:").find(current.back()) == std::string::npos;
      // "Data we keep" has 12 characters and no closing mark, so the next line goes below it. Once
      // the paragraph holds a line break the heading test fails, and later lines join with a space
      // unless they start with "- ".
      current += (heading || line.rfind("- ", 0) == 0 ? "\n" : " ") + line;
    }
  }
  // The last paragraph may have no blank line after it.
  flush();
  std::vector<std::string> pages;
  std::string page;
  for (const std::string& p : paragraphs) {
    // The 2 counts the blank line between paragraphs. With a limit of 100, paragraphs of 40 and 50
    // share a page (92), and one of 30 would make 124 and starts the next. A paragraph over the
    // limit gets a page to itself.
    if (!page.empty() && page.size() + 2 + p.size() > charsPerPage) {
      pages.push_back(page);
      page.clear();
    }
    page += (page.empty() ? "" : "\n\n") + p;
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

void PrivacyPolicyReader::Awake() {
  if (Instance && Instance != this) return;  // the first live one answers
  Instance = this;
  // Keeps the whole hierarchy from the root, not just this object.
  world().DontDestroyOnLoad(transform()->root()->gameObject());
  std::filesystem::path file = Assets::Get().sourceDir() / "text" / (policyFile + ".txt");
  std::ifstream in(file);
  std::stringstream text;
  if (in) text << in.rdbuf();
  // The lower bound is applied before the cast, as a negative value would turn into a huge
  // unsigned limit.
  pages_ = Paginate(text.str(), static_cast<size_t>(std::max(charsPerPage, 100)));
  // Also reached when the file opens but holds only blank lines. The fallback text keeps at least
  // one page, which ShowPage relies on.
  if (pages_.empty()) {
    LogError("Privacy policy: cannot read " + file.filename().string());
    pages_.push_back("The privacy policy could not be read here. Its address is below.");
  }
  if (panel) panel->SetActive(false);
}

void PrivacyPolicyReader::Update() {
  // While the panel is closed the key is left for others.
  if (!panel || !panel->activeSelf()) return;
  Input* input = Input::Of(world());
  if (!input || !input->GetKeyDown(KeyCode::Escape)) return;
  input->UseKey(KeyCode::Escape);
  Close();
}

void PrivacyPolicyReader::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PrivacyPolicyReader::Show() {
  AdsManager* ads = AdsManager::Instance;
  // Without an ads manager the stored address is used, either the scene's value or the last one
  // shown.
  ShowFor(ads ? ads->PrivacyPolicy : url);
}

void PrivacyPolicyReader::ShowFor(const std::string& policyUrl) {
  // Stored because OpenOnWeb reads it later.
  url = policyUrl;
  page = 0;
  if (panel) panel->SetActive(true);
  if (address) address->text = url.empty() ? std::string() : "Also on the web: " + url;
  if (webButton) webButton->gameObject()->SetActive(!url.empty());
  ShowPage();
  Log("Privacy policy shown");
}

void PrivacyPolicyReader::ShowPage() {
  // Lets the page buttons step without checks: with 3 pages, going on from page 2 gives 3, which
  // comes back to 2. The upper bound needs a non-empty page list.
  page = std::clamp(page, 0, pageCount() - 1);
  if (body) body->text = pages_.at(static_cast<size_t>(page));
  // Counted from 1 for the reader: page 0 of 3 reads "1 / 3".
  if (pageNumber) pageNumber->text = std::to_string(page + 1) + " / " + std::to_string(pageCount());
  // A page button with no page to go to is not shown at all.
  if (nextButton) nextButton->gameObject()->SetActive(page + 1 < pageCount());
  if (backButton) backButton->gameObject()->SetActive(page > 0);
}

void PrivacyPolicyReader::NextPage() {
  ++page;
  ShowPage();
}

void PrivacyPolicyReader::PreviousPage() {
  --page;
  ShowPage();
}

void PrivacyPolicyReader::Close() {
  if (panel) panel->SetActive(false);
}

void PrivacyPolicyReader::OpenOnWeb() {
  if (!url.empty()) Application::OpenURL(url);
}

HV_REGISTER_COMPONENT(PrivacyPolicyReader) {
  r.Field("panel", &PrivacyPolicyReader::panel);
  r.Field("body", &PrivacyPolicyReader::body);
  r.Field("pageNumber", &PrivacyPolicyReader::pageNumber);
  r.Field("address", &PrivacyPolicyReader::address);
  r.Field("nextButton", &PrivacyPolicyReader::nextButton);
  r.Field("backButton", &PrivacyPolicyReader::backButton);
  r.Field("webButton", &PrivacyPolicyReader::webButton);
  r.Field("policyFile", &PrivacyPolicyReader::policyFile);
  r.Field("charsPerPage", &PrivacyPolicyReader::charsPerPage);
  r.Field("url", &PrivacyPolicyReader::url);
  r.Field("page", &PrivacyPolicyReader::page);
  r.Op("Show", &PrivacyPolicyReader::Show);
  r.Op("NextPage", &PrivacyPolicyReader::NextPage);
  r.Op("PreviousPage", &PrivacyPolicyReader::PreviousPage);
  r.Op("Close", &PrivacyPolicyReader::Close);
  r.Op("OpenOnWeb", &PrivacyPolicyReader::OpenOnWeb);
  // The same minimum that Awake applies: 99 is reported here and paginated as 100.
  r.Check([](const PrivacyPolicyReader& p) {
    return p.charsPerPage < 100 ? "charsPerPage: must be at least 100" : "";
  });
}

}  // namespace hv
