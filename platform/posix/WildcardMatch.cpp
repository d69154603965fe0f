/*
 * Compiles a directory-listing pattern once, then tests names against it. The constructor picks
 * Everything for "*.*" and Extension for "*." followed by text with no "*", "?" or ".". Every
 * other pattern is General. The pattern is case-folded when it is built and each name when it is
 * tested. Extension compares folded UTF-8 extensions, while General compares UTF-32 so that "?"
 * stands for one code point.
 */
#include "platform/posix/WildcardMatch.h"

#include <QString>

namespace deckweld {

namespace {

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Case-folded UTF-8; plain ASCII lowering for the common all-ASCII names.
std::string foldUtf8(std::string_view text) {
  if (isAscii(text)) {
    std::string folded(text);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }
  const QByteArray bytes =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::u32string foldUtf32(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toStdU32String();
}

// Counts bytes that are not UTF-8 continuation bytes, so "doc" gives 3 and a two-byte "é" gives 1.
std::size_t codePointCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

WildcardPattern::WildcardPattern(const std::string& pattern) {
  if (pattern == "*.*") {
    kind_ = Kind::Everything;
    return;
  }
  // "*.txt" becomes Extension "txt"; "*.t?t" and "*.tar.gz" fall through to General.
  if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 &&
      pattern.find_first_of("*?.", 2) == std::string::npos) {
    kind_ = Kind::Extension;
    extension_ = foldUtf8(std::string_view(pattern).substr(2));
    return;
  }
  kind_ = Kind::General;
  folded_ = foldUtf32(pattern);
}

bool WildcardPattern::matches(std::string_view name) const {
  switch (kind_) {
    case Kind::Everything:
      return true;
    case Kind::Extension: {
      // The last dot decides, so "a.tar.gz" has extension "gz"; a name with no dot never matches.
      const auto dot = name.rfind('.');
      if (dot == std::string_view::npos) return false;
      const std::string extension = foldUtf8(name.substr(dot + 1));
      // Example: pattern "*.htm" against "page.html" folds "html", which is longer and begins with
      // "htm", so it matches.
      if (extension == extension_) return true;
      // The short name of a longer extension keeps its first three characters.
      return codePointCount(extension_) == 3 && extension.size() > extension_.size() &&
             extension.compare(0, extension_.size(), extension_) == 0;
    }
    case Kind::General:
      return wildcardMatch(folded_, foldUtf32(name));
  }
  return false;
}

bool wildcardMatch(std::u32string_view pattern, std::u32string_view name) {
  // Greedy matching that backs up to the last "*" seen: linear in practice.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::u32string_view::npos;
  std::size_t starN = 0;
  // On a mismatch after a "*", the star takes one more name character and the pattern resumes
  // after it. For "*b" against "ab", 'b' fails on 'a', then the star takes 'a' and 'b' matches.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  // An empty name matches only a pattern made entirely of stars.
  return p == pattern.size();
}

}  // namespace deckweld
