// DecodeUtf8: every byte string decodes, bad bytes become U+FFFD and nothing past the end is read.
#include "runtime/text/utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rt {
namespace {

// Decodes from a heap copy of exactly the text's size, so a read past the end trips ASan.
std::u32string DecodeAll(const std::string& text) {
  const auto copy = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), copy.get());
  const std::string_view view(copy.get(), text.size());
  std::u32string out;
  for (std::size_t pos = 0; pos < view.size();) {
    const std::size_t before = pos;
    out += DecodeUtf8(view, pos);
    EXPECT_GT(pos, before);
  }
  return out;
}

TEST(DecodeUtf8, ValidAndBrokenSequences) {
  constexpr char32_t R = kReplacementChar;
  struct Case {
    const char* why;
    std::string bytes;
    std::u32string want;
  };
  const Case cases[] = {
      {"ascii", "Az", U"Az"},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "\xE5\x85\xB1", U"\u5171"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"full-width colon", "\xEF\xBC\x9A", U"\uFF1A"},
      {"stray continuation", "\x80" "a", {R, U'a'}},
      {"sequence cut by the end", "a\xF0\x9F", {U'a', R, R}},
      {"sequence cut by ascii", "\xE5\x85" "b", {R, R, U'b'}},
      {"overlong", "\xC0\x80", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead", "\xF8\xFF", {R, R}},
      {"zero byte kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.want) << c.why;
}

}  // namespace
}  // namespace rt
