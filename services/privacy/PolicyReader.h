#pragma once
// The privacy policy, readable inside the game: its text ships with the game and is shown in a
// calm panel, page by page, with the policy's address beside it. The address opens only through
// the grown-up check, and a parent can read the policy with no network at all. One panel lives
// across scenes (placed in the splash); anything that shows the policy asks it.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace hv {

class Button;
class Text;

class PrivacyPolicyReader : public Component {
 public:
  /// The live panel, the first one created.
  static PrivacyPolicyReader* Instance;

  Ref<GameObject> panel;
  Ref<Text> body;
  Ref<Text> pageNumber;
  Ref<Text> address;
  Ref<Button> nextButton;
  Ref<Button> backButton;
  Ref<Button> webButton;
  /// The policy's text file under the game's text assets, without ".txt".
  std::string policyFile = "privacy-policy";
  /// About how many characters a page holds by default: what the panel shows without crowding.
  static constexpr int kCharsPerPage = 650;
  /// About how many characters a page holds; paragraphs are never split.
  int charsPerPage = kCharsPerPage;
  /// The address shown beside the text (the ads manager's policy link when it has one).
  std::string url;
  /// The page on screen, from 0.
  int page = 0;

  void Awake() override;
  void OnDestroy() override;
  /// The back key closes the panel first, and goes no further.
  void Update() override;

  /// Shows the first page, with the ads manager's policy address.
  void Show();
  /// Shows the first page with `policyUrl` beside it.
  void ShowFor(const std::string& policyUrl);
  void NextPage();
  void PreviousPage();
  void Close();
  /// Opens the address (after the grown-up check).
  void OpenOnWeb();

  /// Pages of at most about `charsPerPage` characters: paragraphs (separated by a blank line)
  /// stay whole, the lines of a paragraph are joined into one; list lines ("- ") and a short
  /// heading line (under 40 characters, no closing punctuation) keep their own.
  static std::vector<std::string> Paginate(const std::string& text, size_t charsPerPage);
  int pageCount() const { return static_cast<int>(pages_.size()); }

 private:
  void ShowPage();
  std::vector<std::string> pages_;
};

}  // namespace hv
