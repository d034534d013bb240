// The privacy policy's pages: paragraphs kept whole and joined into lines the panel wraps, list
// lines and short headings on their own lines, pages filled up to about the size asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/privacy/PolicyReader.h"

namespace hv {
namespace {

TEST(PolicyPages, ParagraphsHeadingsAndListsAreLaidOut) {
  struct Case {
    const char* name;
    const char* text;
    size_t perPage;
    std::vector<std::string> pages;
  } cases[] = {
      {"wrapped lines join",
       "The game keeps what it needs, and this line\nwraps.\n",
       100,
       {"The game keeps what it needs, and this line wraps."}},
      {"a blank line parts paragraphs",
       "First one.\n\nSecond one.\n",
       100,
       {"First one.\n\nSecond one."}},
      {"a heading keeps its line",
       "Adverts\nThe game shows adverts.\n",
       100,
       {"Adverts\nThe game shows adverts."}},
      {"list lines keep theirs",
       "Kept here\n- age\n- progress\n",
       100,
       {"Kept here\n- age\n- progress"}},
      {"a long first line is no heading",
       "This sentence is longer than any heading would be and goes on\nto the next line.\n",
       200,
       {"This sentence is longer than any heading would be and goes on to the next line."}},
      {"a full page starts the next",
       "Aaaa aaaa.\n\nBbbb bbbb.\n\nCccc.\n",
       24,
       {"Aaaa aaaa.\n\nBbbb bbbb.", "Cccc."}},
      {"a paragraph longer than a page stays whole",
       "Aaaa aaaa aaaa aaaa.\n\nBb.\n",
       8,
       {"Aaaa aaaa aaaa aaaa.", "Bb."}},
      {"carriage returns and trailing spaces go",
       "Title  \r\nText here.\r\n\r\n\r\n",
       100,
       {"Title\nText here."}},
      {"nothing gives no page", "\n\n", 100, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrivacyPolicyReader::Paginate(c.text, c.perPage), c.pages) << c.name;
}

// The shipped policy: every page fits the panel's page size and nothing of the text is lost.
TEST(PolicyPages, TheShippedPolicyFitsItsPages) {
  std::ifstream in(std::filesystem::path(HV_TEST_DIR) / "../assets/text/privacy-policy.txt");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const size_t perPage = PrivacyPolicyReader::kCharsPerPage;
  auto pages = PrivacyPolicyReader::Paginate(text.str(), perPage);
  ASSERT_GE(pages.size(), 2u);
  size_t words = 0;
  for (const std::string& p : pages) {
    EXPECT_LE(p.size(), perPage) << p;
    std::istringstream w(p);
    for (std::string s; w >> s;) ++words;
  }
  std::istringstream all(text.str());
  size_t expected = 0;
  for (std::string s; all >> s;) ++expected;
  EXPECT_EQ(words, expected);
}

}  // namespace
}  // namespace hv
