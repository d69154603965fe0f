#include "platform/posix/NameOrder.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace deckweld {

namespace {

// The name upper-cased one character at a time. QString::toUpper would use
// the full mappings, which turn one character into several ("ß" to "SS").
std::u16string upperCased(const std::string& name) {
  const QList<uint> characters = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4();
  QString upper;
  upper.reserve(characters.size());
  for (const uint c : characters) {
    const char32_t mapped = QChar::toUpper(static_cast<char32_t>(c));
    upper.append(QString::fromUcs4(&mapped, 1));
  }
  return upper.toStdU16String();
}

bool before(const std::u16string& upperA, const std::string& a, const std::u16string& upperB, const std::string& b) {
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
