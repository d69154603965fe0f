#include "platform/posix/NameOrder.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace deckweld {

namespace {

void appendUtf16(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The name upper-cased one character at a time. QString::toUpper would use
// the full mappings, which turn one character into several ("ß" to "SS").
std::u16string upperCased(const std::string& name) {
  std::u16string upper;
  upper.reserve(name.size());
  bool ascii = true;
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    upper.push_back(static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c));
  }
  if (ascii) return upper;
  // Most names are plain ASCII; the rest go through Qt's decoder and tables.
  upper.clear();
  const QList<uint> characters = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4();
  for (const uint c : characters) appendUtf16(upper, QChar::toUpper(static_cast<char32_t>(c)));
  return upper;
}

bool before(const std::u16string& upperA, const std::string& a, const std::u16string& upperB,
            const std::string& b) {
  if (upperA != upperB) return upperA < upperB;
  return a < b;
}

}  // namespace

bool comesBeforeInListing(const std::string& a, const std::string& b) {
  return before(upperCased(a), a, upperCased(b), b);
}

void sortForListing(std::vector<std::string>& names) {
  // Each name is upper-cased once, not once per comparison.
  std::vector<std::pair<std::u16string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& name : names) keyed.emplace_back(upperCased(name), std::move(name));
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& x, const auto& y) { return before(x.first, x.second, y.first, y.second); });
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

}  // namespace deckweld
