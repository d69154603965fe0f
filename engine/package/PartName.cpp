/*
 * Converts between zip entry names, '/'-led part names and the target strings written in
 * relationships. It also derives folder, file name, extension and relationships-part names by
 * slicing at the last '/'. partNameFromEntry and resolveTarget both check the resulting segments
 * with validSegment. resolveTarget folds the source's folder and the target into one absolute
 * name, and relativeTarget goes the other way for writing. folderOf and fileNameOf supply the
 * pieces the other functions build on.
 */
#include "engine/package/PartName.h"

#include <vector>

namespace deckweld::engine {

namespace {

// Folds only ASCII A-Z; bytes of UTF-8 sequences pass through unchanged, so partKey compares any
// other letter by its exact bytes.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits a path on "/" and folds "." and ".."; false when ".." climbs above
// the root.
bool foldSegments(std::string_view path, std::vector<std::string>& segments) {
  std::size_t start = 0;
  // Runs while start <= size so the segment after the last '/' (or the whole path when there is
  // none) is read; start = size + 1 ends it. Empty segments from '//' or a leading '/' are
  // skipped, e.g. '/ppt/./slides/../media' gives [ppt, media].
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return false;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    start = end + 1;
  }
  return true;
}

bool validSegment(std::string_view segment) {
  // Rejects empty, '.' and '..' segments and any ending in '.', so 'a.' never becomes a part name;
  // control bytes, DEL and backslash are refused, while bytes of 0x80 and above pass.
  if (segment.empty() || segment == "." || segment == "..") return false;
  if (segment.back() == '.') return false;
  for (const char c : segment) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> partNameFromEntry(std::string_view entryName) {
  // A leading or trailing '/' is refused outright, and an inner '//' fails later as an empty
  // segment. There is no folding here, so 'ppt/../x' returns nullopt while 'ppt/slides/slide1.xml'
  // becomes '/ppt/slides/slide1.xml'.
  if (entryName.empty() || entryName.front() == '/' || entryName.back() == '/') return std::nullopt;
  std::string name = "/";
  std::size_t start = 0;
  while (start <= entryName.size()) {
    const std::size_t end = std::min(entryName.find('/', start), entryName.size());
    const std::string_view segment = entryName.substr(start, end - start);
    if (!validSegment(segment)) return std::nullopt;
    if (name.size() > 1) name += '/';
    name += segment;
    start = end + 1;
  }
  return name;
}

std::string entryNameOf(const std::string& partName) {
  // A name without a leading '/', and the empty string, is returned unchanged.
  return partName.empty() || partName.front() != '/' ? partName : partName.substr(1);
}

std::string partKey(std::string_view partName) {
  std::string key(partName);
  for (char& c : key) c = lower(c);
  return key;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters, so '%4' at the end or '%G1' returns nullopt. Any byte
    // can come out, including '/' from '%2F', which resolveTarget then splits on like a written
    // '/'.
    if (i + 2 >= text.size()) return std::nullopt;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<std::string> resolveTarget(const std::string& sourcePart, std::string_view target) {
  // A fragment or query names a place inside the part, not another part.
  const std::size_t cut = target.find_first_of("#?");
  if (cut != std::string_view::npos) target = target.substr(0, cut);
  // A target that is only a fragment, such as '#slide3', is empty after the cut and resolves to
  // nothing.
  if (target.empty()) return std::nullopt;
  auto decoded = percentDecode(target);
  if (!decoded) return std::nullopt;
  // "." and ".." folded in one pass over the source's folder and the target;
  // the segments that remain are checked afterwards.
  std::string name;
  name.reserve(sourcePart.size() + decoded->size() + 1);
  bool climbedOut = false;
  auto fold = [&](std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t end = std::min(path.find('/', start), path.size());
      const std::string_view segment = path.substr(start, end - start);
      if (segment == "..") {
        // '..' at the root sets a flag that stays set whatever follows, so '../a' from '/' fails.
        // Otherwise the name is cut at its last '/'; for '/ppt' that cut is at 0 and leaves ''.
        if (name.empty()) climbedOut = true;
        name.resize(name.empty() ? 0 : name.rfind('/'));
      } else if (!segment.empty() && segment != ".") {
        name += '/';
        name += segment;
      }
      start = end + 1;
    }
  };
  // Relative targets start from the source's folder. Example: source '/ppt/slides/slide1.xml' with
  // target '../media/image1.png' folds '/ppt/slides', then '..', 'media' and 'image1.png', giving
  // '/ppt/media/image1.png'. For source '/' the folder is '', so folding starts at the root.
  if (decoded->front() != '/') fold(folderOf(sourcePart));
  fold(*decoded);
  if (climbedOut || name.empty()) return std::nullopt;
  // Starts at 1 to skip the leading '/'. fold never leaves an empty segment, so this pass only
  // catches trailing dots, control bytes and backslashes.
  std::size_t start = 1;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (!validSegment(std::string_view(name).substr(start, end - start))) return std::nullopt;
    start = end + 1;
  }
  return name;
}

std::string relativeTarget(const std::string& sourcePart, const std::string& targetPart) {
  const std::string from = folderOf(sourcePart);
  std::vector<std::string> fromSegments;
  std::vector<std::string> toSegments;
  foldSegments(from, fromSegments);
  foldSegments(targetPart, toSegments);
  std::size_t common = 0;
  // The last target segment, the file name, is never counted as common, so it is always written.
  // Example: from [ppt, slides] to [ppt, media, image1.png] gives common 1, then '../' followed by
  // 'media/image1.png'.
  while (common < fromSegments.size() && common + 1 < toSegments.size() &&
         fromSegments[common] == toSegments[common]) {
    ++common;
  }
  std::string relative;
  for (std::size_t i = common; i < fromSegments.size(); ++i) relative += "../";
  for (std::size_t i = common; i < toSegments.size(); ++i) {
    if (i > common) relative += '/';
    for (const char c : toSegments[i]) {
      const auto u = static_cast<unsigned char>(c);
      // Spaces, control bytes, each byte of a non-ASCII character, and characters that
      // percentDecode or the '#'/'?' cut in resolveTarget would misread are written as upper-case
      // %XX; a space becomes '%20'.
      if (u <= 0x20 || u >= 0x7f || c == '%' || c == '#' || c == '?' || c == '"') {
        static const char digits[] = "0123456789ABCDEF";
        relative += '%';
        relative += digits[u >> 4];
        relative += digits[u & 15];
      } else {
        relative += c;
      }
    }
  }
  return relative;
}

std::string relationshipsPartOf(const std::string& partName) {
  // Root-level parts use the root '_rels': folderOf('/presentation.xml') is '', giving
  // '/_rels/presentation.xml.rels'.
  if (partName == "/") return "/_rels/.rels";
  return folderOf(partName) + "/_rels/" + fileNameOf(partName) + ".rels";
}

std::optional<std::string> sourceOfRelationshipsPart(const std::string& partName) {
  // Told from the name in place, letter case aside: "<parent>/_rels/<source>.rels".
  auto endsWith = [](std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
      if (lower(text[text.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
  };
  const std::string_view name(partName);
  if (!endsWith(name, ".rels")) return std::nullopt;
  // Exactly '/_rels/.rels', with letters in any case, is the package's own relationships part.
  if (name.size() == 12 && endsWith(name, "/_rels/.rels")) return std::string("/");
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const std::string_view folder = name.substr(0, slash);
  if (!endsWith(folder, "/_rels")) return std::nullopt;
  // The source is the file name minus its five-character '.rels'. Example:
  // '/ppt/slides/_rels/slide1.xml.rels' gives folder '/ppt/slides/_rels', source 'slide1.xml' and
  // parent '/ppt/slides/slide1.xml'. By contrast '/ppt/_rels/.rels' has an empty source and fails.
  const std::string_view source = name.substr(slash + 1, name.size() - slash - 1 - 5);
  if (source.empty()) return std::nullopt;
  // Dropping the six characters of '/_rels' leaves the parent folder, which is '' for '/_rels', so
  // root parts come out as '/<source>' with their letter case kept.
  std::string parent(folder.substr(0, folder.size() - 6));
  parent += '/';
  parent += source;
  return parent;
}

std::string folderOf(const std::string& partName) {
  const std::size_t slash = partName.rfind('/');
  // A name with no '/' or only the leading one has folder ''; callers then add '/' after it
  // themselves.
  if (slash == std::string::npos || slash == 0) return "";
  return partName.substr(0, slash);
}

std::string fileNameOf(const std::string& partName) {
  const std::size_t slash = partName.rfind('/');
  return slash == std::string::npos ? partName : partName.substr(slash + 1);
}

std::string extensionOf(const std::string& partName) {
  const std::string file = fileNameOf(partName);
  const std::size_t dot = file.rfind('.');
  // Only the file name is searched, so a dot in a folder name is ignored; '.rels' gives 'rels' and
  // 'a.' gives ''.
  if (dot == std::string::npos) return "";
  return partKey(file.substr(dot + 1));
}

}  // namespace deckweld::engine
