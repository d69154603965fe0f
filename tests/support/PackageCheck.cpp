/*
 * Reads presentation packages (zip files, through libzip) and checks their structure, returning
 * readable problem sentences instead of failing. checkPackage runs passes over one Package, and
 * later passes depend on the maps earlier ones fill. First it indexes entries by exact and
 * lower-cased name, then gives each part a content type, then parses every .rels part into
 * resolved relationships keyed by source part. Next it checks relationship references inside XML
 * parts, and finally the presentation's id lists, master and layout chain, property count,
 * sections and per-slide part ownership. newProblems, sameXml and PackageView compare results and
 * read packages for the tests.
 */
#include "tests/support/PackageCheck.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace deckweld::testsupport {

namespace {

constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kOfficeRelNs = "urn:schemas-microsoft-com:office:office";
constexpr const char* kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
constexpr const char* kLayoutType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
constexpr const char* kMasterType =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
// Relationship types are compared as this base plus a short name such as "theme", so a type under
// any other base does not match.
constexpr const char* kTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Lower-cases byte by byte. Names and extensions are compared through it so that letter case does
// not count.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Percent-decodes: "a%20b" becomes "a b". An escape is decoded only when both hex digits follow,
// so a trailing "a%2" stays as written.
std::string decode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "ppt/slides/slide1.xml" for target "../slides/slide1.xml" of "ppt/slideLayouts/x.xml".
std::string resolve(const std::string& source, const std::string& target) {
  // Drops any "#" fragment and decodes the target. An absolute target loses its leading "/", and a
  // relative one is placed in the source's folder. ".." then removes the previous segment, while
  // "." and empty segments are dropped. For example, source "ppt/slides/slide1.xml" with target
  // "../media/a%20b.png" gives "ppt/slides/../media/a b.png", which becomes "ppt/media/a b.png". A
  // ".." above the top is ignored.
  std::string path = decode(target.substr(0, target.find('#')));
  std::string base;
  if (!path.empty() && path[0] == '/') {
    path = path.substr(1);
  } else {
    const auto slash = source.rfind('/');
    base = slash == std::string::npos ? "" : source.substr(0, slash + 1);
  }
  std::vector<std::string> segments;
  std::string whole = base + path;
  std::size_t start = 0;
  // "<=" lets the segment after the last "/" be handled; start then becomes size + 1 and ends the
  // loop.
  while (start <= whole.size()) {
    auto end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string segment = whole.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& segment : segments) out += (out.empty() ? "" : "/") + segment;
  return out;
}

// Returns the name after its first colon, or the whole name when it has no prefix.
std::string local(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Walks from the node up through its ancestors to the nearest declaration of the prefix, "xmlns"
// for the default namespace. It returns "" when none is found. The walk stops at the document node
// because that is not an element.
std::string nsOf(pugi::xml_node node, const std::string& prefix) {
  const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  for (; node && node.type() == pugi::node_element; node = node.parent()) {
    if (auto a = node.attribute(attribute.c_str())) return a.value();
  }
  return "";
}

// resolved holds the part name as stored in the package when the target exists, or the raw
// resolution when it does not. It stays empty for external targets.
struct Rel {
  std::string id, type, target, resolved;
  bool external = false;
};

struct Package {
  std::map<std::string, std::string> parts;  // name -> content
  std::map<std::string, std::string> byKey;  // lower -> name
  std::map<std::string, std::string> types;  // name -> content type
  std::map<std::string, std::vector<Rel>> rels;
  std::vector<std::string> problems;
};

// A part with no .rels gets a shared empty list, so callers can loop without checking. find does
// not insert into the map.
const std::vector<Rel>& relsFrom(Package& package, const std::string& part) {
  static const std::vector<Rel> kNone;
  auto found = package.rels.find(part);
  return found == package.rels.end() ? kNone : found->second;
}

// Sets *count to the number of relationships of the type and returns the first in file order, or
// nullptr when there is none.
const Rel* relOfType(const std::vector<Rel>& list, const std::string& type, int* count) {
  const Rel* first = nullptr;
  *count = 0;
  for (const auto& rel : list) {
    if (rel.type == kTypeBase + type) {
      ++*count;
      if (!first) first = &rel;
    }
  }
  return first;
}

}  // namespace

// Reads every entry into memory in archive order and throws runtime_error when the file cannot be
// opened as a zip. An entry that cannot be opened keeps its st.size NUL bytes. zip_discard closes
// the archive without writing anything.
std::vector<PackageEntry> readPackage(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) throw std::runtime_error("not a zip: " + path);
  std::vector<PackageEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    PackageEntry entry{st.name, std::string(st.size, '\0')};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file) {
      zip_fread(file, entry.content.data(), st.size);
      zip_fclose(file);
    }
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

void writeZip(const std::string& path, const std::vector<PackageEntry>& entries) {
  int code = 0;
  // ZIP_TRUNCATE replaces any existing file.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("cannot write " + path);
  for (const auto& entry : entries) {
    // The buffer source refers to the entry's bytes without copying them. Those bytes stay alive
    // until zip_close, because entries is held by the caller throughout.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    // Names are written as given: fixtures name entries that a sound writer never would.
    if (zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW) < 0) {
      // A source that was added is owned by the archive. Only a failed add leaves it for this code
      // to free.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + entry.name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot close " + path);
}

std::vector<std::string> checkPackage(const std::string& path) {
  Package package;
  std::vector<PackageEntry> entries;
  try {
    // A file that is not a zip becomes one problem string instead of an exception.
    entries = readPackage(path);
  } catch (const std::exception& error) {
    return {error.what()};
  }
  auto problem = [&package](std::string text) { package.problems.push_back(std::move(text)); };
  for (auto& entry : entries) {
    const std::string key = lower(entry.name);
    // Names that differ only in case are reported. The later one wins in byKey, while parts keeps
    // both under their exact names.
    if (package.byKey.count(key)) problem("two entries named " + entry.name + " (letter case aside)");
    package.byKey[key] = entry.name;
    package.parts[entry.name] = std::move(entry.content);
  }
  // Without the content-types part, only this message is returned and any duplicate-name problems
  // found so far are dropped.
  if (!package.parts.count("[Content_Types].xml")) return {"no [Content_Types].xml"};

  // Content types.
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> overrides;  // lower part name -> type
  {
    pugi::xml_document types;
    // The parse result is not checked. If the part fails to parse, the document element is empty
    // and every part is then reported as having no content type.
    types.load_string(package.parts["[Content_Types].xml"].c_str());
    for (auto node : types.document_element().children()) {
      if (local(node.name()) == "Default")
        defaults[lower(node.attribute("Extension").value())] = node.attribute("ContentType").value();
      if (local(node.name()) == "Override") {
        std::string name = node.attribute("PartName").value();
        // The leading "/" of PartName is dropped and the name lower-cased, so an Override matches
        // its part whatever the letter case.
        overrides[lower(name.substr(name.empty() ? 0 : 1))] = node.attribute("ContentType").value();
        if (!package.byKey.count(lower(name.substr(1))))
          problem("an Override names the missing part " + name);
      }
    }
  }
  // An Override for the full name wins; otherwise Default is looked up by the extension after the
  // last dot of the last segment. "ppt/a.b/c" has no extension because its dot comes before the
  // slash. Folder entries ending in "/" are skipped.
  for (const auto& [name, content] : package.parts) {
    if (name == "[Content_Types].xml" || name.back() == '/') continue;
    const bool isRels = name.size() > 5 && name.compare(name.size() - 5, 5, ".rels") == 0;
    std::string type;
    if (auto o = overrides.find(lower(name)); o != overrides.end()) {
      type = o->second;
    } else {
      const auto dot = name.rfind('.');
      const auto slash = name.rfind('/');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        if (auto d = defaults.find(lower(name.substr(dot + 1))); d != defaults.end()) type = d->second;
      }
    }
    if (type.empty()) problem("the part " + name + " has no content type");
    // .rels parts must have a type too, but are kept out of types so that later passes do not
    // parse them as ordinary XML parts.
    if (!isRels) package.types[name] = type;
  }

  // Relationships.
  for (const auto& [name, content] : package.parts) {
    // Takes the source part from the name. "ppt/slides/_rels/slide1.xml.rels" gives "ppt/slides/"
    // plus "slide1.xml", which is "ppt/slides/slide1.xml".
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".rels") != 0) continue;
    const auto relsAt = name.rfind("_rels/");
    // A .rels part outside a "_rels/" folder is not treated as relationships.
    if (relsAt == std::string::npos) continue;
    std::string source = name.substr(0, relsAt) + name.substr(relsAt + 6, name.size() - relsAt - 6 - 5);
    if (name == "_rels/.rels") source = "";
    pugi::xml_document document;
    if (!document.load_string(content.c_str())) {
      problem("the relationships " + name + " are not well-formed");
      continue;
    }
    std::set<std::string> ids;
    std::vector<Rel> list;
    for (auto node : document.document_element().children()) {
      Rel rel;
      rel.id = node.attribute("Id").value();
      rel.type = node.attribute("Type").value();
      rel.target = node.attribute("Target").value();
      rel.external = std::string(node.attribute("TargetMode").value()) == "External";
      // Ids must be unique within one .rels part. The same id in two different .rels parts is
      // fine.
      if (!ids.insert(rel.id).second) problem("the relationship id " + rel.id + " appears twice in " + name);
      if (!rel.external) {
        // Package-level targets are resolved from the dummy source "x", whose folder is empty, so
        // they resolve from the package root.
        rel.resolved = resolve(source.empty() ? "x" : source, rel.target);
        if (!package.byKey.count(lower(rel.resolved))) {
          problem("the relationship " + rel.id + " of " + (source.empty() ? "the package" : source) +
                  " points at the missing part " + rel.resolved);
        } else {
          // Replacing the resolution with the stored spelling lets later exact-name map lookups
          // find the part.
          rel.resolved = package.byKey[lower(rel.resolved)];
        }
      }
      list.push_back(rel);
    }
    package.rels[source] = list;
  }

  // References from XML parts to relationships.
  for (const auto& [name, type] : package.types) {
    // Only XML content types are parsed, and VML parts are skipped. parse_ws_pcdata keeps
    // whitespace-only text nodes.
    const bool xml =
        type.size() >= 4 && (type.compare(type.size() - 4, 4, "+xml") == 0 || type == "application/xml");
    if (!xml || type.find("vml") != std::string::npos) continue;
    pugi::xml_document document;
    if (!document.load_buffer(package.parts[name].data(), package.parts[name].size(),
                              pugi::parse_default | pugi::parse_ws_pcdata)) {
      problem("the part " + name + " is not well-formed XML");
      continue;
    }
    std::set<std::string> ids;
    // The ids come from the part's own .rels. A part without one has an empty set, so every
    // reference in it is reported.
    for (const auto& rel : relsFrom(package, name)) ids.insert(rel.id);
    // A depth-first walk over elements with an explicit stack instead of recursion.
    std::vector<pugi::xml_node> stack{document.document_element()};
    while (!stack.empty()) {
      pugi::xml_node node = stack.back();
      stack.pop_back();
      for (auto attribute : node.attributes()) {
        const std::string attributeName = attribute.name();
        const auto colon = attributeName.find(':');
        const std::string prefix = colon == std::string::npos ? "" : attributeName.substr(0, colon);
        const std::string localName = local(attribute.name());
        bool reference = false;
        // An attribute is a reference when its prefix is bound to the relationships namespace, or
        // to the office namespace with the name "relid". Namespace declarations themselves are
        // skipped.
        if (!prefix.empty() && prefix != "xmlns") {
          const std::string ns = nsOf(node, prefix);
          reference = ns == kRelNs || (ns == kOfficeRelNs && localName == "relid");
        }
        if (prefix.empty() && localName == "relId" && local(node.name()) == "dataModelExt") reference = true;
        // Empty values are not checked.
        if (reference && *attribute.value() && !ids.count(attribute.value())) {
          problem("the part " + name + " refers to the relationship " + attribute.value() +
                  ", which it lacks");
        }
      }
      for (auto child : node.children()) {
        if (child.type() == pugi::node_element) stack.push_back(child);
      }
    }
  }

  // The presentation: ids, design chain, notes master.
  std::string presentation;
  for (const auto& rel : relsFrom(package, "")) {
    // If several officeDocument relationships exist, the last one wins.
    if (rel.type == std::string(kTypeBase) + "officeDocument") presentation = rel.resolved;
  }
  if (presentation.empty() || !package.parts.count(presentation)) {
    problem("no main presentation part");
    // The remaining checks need the presentation, so they stop here with the problems found so
    // far.
    return package.problems;
  }
  pugi::xml_document document;
  document.load_string(package.parts[presentation].c_str());
  std::map<std::string, std::string> presentationRels;
  for (const auto& rel : relsFrom(package, presentation)) presentationRels[rel.id] = rel.resolved;
  // Returns the first prefixed attribute whose local name is "id", the relationship id, as opposed
  // to the unprefixed numeric id.
  auto relId = [](pugi::xml_node node) -> std::string {
    for (auto attribute : node.attributes()) {
      if (local(attribute.name()) == "id" && std::strchr(attribute.name(), ':')) return attribute.value();
    }
    return "";
  };
  std::set<long long> slideIds;
  std::set<long long> masterIds;
  std::set<std::string> listedMasters;
  for (auto list : document.document_element().children()) {
    const std::string listName = local(list.name());
    if (listName == "sldIdLst") {
      for (auto entry : list.children()) {
        // atoll reads a missing or non-numeric id as 0, which falls below 256. Valid slide ids run
        // from 256 up to 2147483647.
        const long long id = std::atoll(entry.attribute("id").value());
        if (id < 256 || id >= 2147483648LL)
          problem("the slide id " + std::to_string(id) + " is out of range");
        if (!slideIds.insert(id).second) problem("the slide id " + std::to_string(id) + " appears twice");
      }
    } else if (listName == "sldMasterIdLst") {
      for (auto entry : list.children()) {
        const long long id = std::atoll(entry.attribute("id").value());
        // Master and layout ids share one set, so a layout that repeats a master's id counts as a
        // duplicate.
        if (id < 2147483648LL) problem("the master id " + std::to_string(id) + " is below 2^31");
        if (!masterIds.insert(id).second)
          problem("the master or layout id " + std::to_string(id) + " appears twice");
        const std::string master = presentationRels[relId(entry)];
        listedMasters.insert(master);
        pugi::xml_document masterXml;
        masterXml.load_string(package.parts[master].c_str());
        std::map<std::string, std::string> masterRels;
        int themes = 0;
        // Each listed master must have exactly one theme relationship.
        relOfType(relsFrom(package, master), "theme", &themes);
        if (themes != 1) problem("the master " + master + " has " + std::to_string(themes) + " themes");
        for (const auto& rel : relsFrom(package, master)) masterRels[rel.id] = rel.resolved;
        for (auto node : masterXml.document_element().children()) {
          if (local(node.name()) != "sldLayoutIdLst") continue;
          for (auto layoutEntry : node.children()) {
            const long long layoutId = std::atoll(layoutEntry.attribute("id").value());
            if (layoutId < 2147483648LL)
              problem("the layout id " + std::to_string(layoutId) + " is below 2^31");
            if (!masterIds.insert(layoutId).second) {
              problem("the master or layout id " + std::to_string(layoutId) + " appears twice");
            }
            // Each layout is found through the master's relationships. It must carry exactly one
            // slideMaster relationship, and that relationship must resolve to this same master.
            const std::string layout = masterRels[relId(layoutEntry)];
            int masters = 0;
            const Rel* back = relOfType(relsFrom(package, layout), "slideMaster", &masters);
            if (masters != 1 || !back || back->resolved != master) {
              problem("the layout " + layout + " does not point back at its master " + master);
            }
          }
        }
      }
    } else if (listName == "notesMasterIdLst") {
      // Counts every child of the notes master list. More than one is reported.
      if (std::distance(list.children().begin(), list.children().end()) > 1)
        problem("more than one notes master");
    }
  }
  // The document properties count the slides.
  for (const auto& rel : relsFrom(package, "")) {
    // Only package-level extended-properties relationships whose part exists are read.
    if (rel.type != std::string(kTypeBase) + "extended-properties" || !package.parts.count(rel.resolved))
      continue;
    pugi::xml_document properties;
    properties.load_string(package.parts[rel.resolved].c_str());
    for (auto node : properties.document_element().children()) {
      // Compared with the number of distinct slide ids: a duplicated id counts once because
      // slideIds is a set.
      if (local(node.name()) == "Slides" &&
          std::atoll(node.text().get()) != static_cast<long long>(slideIds.size())) {
        problem("the document properties count " + std::string(node.text().get()) + " slides, not " +
                std::to_string(slideIds.size()));
      }
    }
  }
  // Sections: once there are any, every slide is in exactly one, and every
  // slide they name exists.
  std::vector<pugi::xml_node> sectionStack{document.document_element()};
  // sectioned counts, for each slide id, how many section lists name it. The walk finds sectionLst
  // at any depth, extension lists included, and does not descend into it.
  std::map<long long, int> sectioned;
  bool sections = false;
  while (!sectionStack.empty()) {
    pugi::xml_node node = sectionStack.back();
    sectionStack.pop_back();
    if (local(node.name()) == "sectionLst") {
      sections = true;
      for (auto section : node.children()) {
        for (auto ids : section.children()) {
          if (local(ids.name()) != "sldIdLst") continue;
          for (auto id : ids.children()) ++sectioned[std::atoll(id.attribute("id").value())];
        }
      }
      continue;
    }
    for (auto child : node.children()) {
      if (child.type() == pugi::node_element) sectionStack.push_back(child);
    }
  }
  // For example, with slides 256 and 257 and sections naming 256 twice and 257 never, both slides
  // are reported: 256 as in 2 sections and 257 as in 0.
  if (sections) {
    for (const long long id : slideIds) {
      if (sectioned[id] != 1)
        problem("the slide id " + std::to_string(id) + " is in " + std::to_string(sectioned[id]) +
                " sections");
    }
    // Ids that operator[] inserted above are slide ids, so this loop reports only ids named by a
    // section that no slide list has.
    for (const auto& [id, count] : sectioned) {
      if (!slideIds.count(id)) problem("a section names the missing slide id " + std::to_string(id));
    }
  }
  // By content type: every master part must be listed in the presentation, every slide must have
  // exactly one layout of layout type, and every layout exactly one master that is listed.
  for (const auto& [name, type] : package.types) {
    if (type == kMasterType && !listedMasters.count(name)) problem("the master " + name + " is not listed");
    if (type == kSlideType) {
      int layouts = 0;
      const Rel* layout = relOfType(relsFrom(package, name), "slideLayout", &layouts);
      if (layouts != 1) problem("the slide " + name + " has " + std::to_string(layouts) + " layouts");
      if (layout && package.types[layout->resolved] != kLayoutType)
        problem("the layout of " + name + " is not a layout");
    }
    if (type == kLayoutType) {
      int masters = 0;
      const Rel* master = relOfType(relsFrom(package, name), "slideMaster", &masters);
      if (masters != 1 || !master || !listedMasters.count(master->resolved)) {
        problem("the layout " + name + " has no listed master");
      }
    }
  }
  // Parts that belong to one slide only.
  std::map<std::string, std::string> owner;
  // A chart, notes slide, comments or diagram part reached from two different slides is reported.
  // One slide pointing at the same part twice is not.
  for (const auto& [name, type] : package.types) {
    if (type != kSlideType) continue;
    for (const auto& rel : relsFrom(package, name)) {
      if (rel.external) continue;
      const std::string& targetType = package.types[rel.resolved];
      const bool perSlide = targetType.find("chart") != std::string::npos ||
                            targetType.find("notesSlide") != std::string::npos ||
                            targetType.find("comments") != std::string::npos ||
                            targetType.find("diagram") != std::string::npos;
      if (!perSlide) continue;
      auto [it, inserted] = owner.emplace(rel.resolved, name);
      if (!inserted && it->second != name) problem("the part " + rel.resolved + " is shared by two slides");
    }
  }
  return package.problems;
}

// shape removes every digit, so "the slide id 256 appears twice" and "the slide id 300 appears
// twice" count as the same problem. Output problems whose shape appears in any input are dropped,
// and the rest are returned in their order.
std::vector<std::string> newProblems(const std::vector<std::string>& output,
                                     const std::vector<std::vector<std::string>>& inputs) {
  auto shape = [](const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c < '0' || c > '9') out += c;
    }
    return out;
  };
  std::set<std::string> known;
  for (const auto& input : inputs) {
    for (const auto& problem : input) known.insert(shape(problem));
  }
  std::vector<std::string> fresh;
  for (const auto& problem : output) {
    if (!known.count(shape(problem))) fresh.push_back(problem);
  }
  return fresh;
}

namespace {

// Writes an element as its name plus attributes sorted by name, then value, then its children in
// order, closed by a bare "</>". Text and CDATA are copied verbatim; comments and processing
// instructions are dropped. Attribute order therefore does not matter, but whitespace text and
// namespace prefixes do.
void canonical(pugi::xml_node node, std::string& out) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    out += node.value();
    return;
  }
  if (node.type() != pugi::node_element) return;
  out += '<';
  out += node.name();
  std::vector<std::pair<std::string, std::string>> attributes;
  for (auto attribute : node.attributes()) attributes.emplace_back(attribute.name(), attribute.value());
  std::sort(attributes.begin(), attributes.end());
  for (const auto& [name, value] : attributes) out += " " + name + "=\"" + value + "\"";
  out += '>';
  for (auto child : node.children()) canonical(child, out);
  out += "</>";
}

}  // namespace

bool sameXml(const std::string& first, const std::string& second, std::string* difference) {
  pugi::xml_document a;
  pugi::xml_document b;
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  a.load_buffer(first.data(), first.size(), options);
  b.load_buffer(second.data(), second.size(), options);
  std::string ca;
  std::string cb;
  canonical(a.document_element(), ca);
  canonical(b.document_element(), cb);
  if (ca == cb) return true;
  if (difference) {
    // Shows from up to 60 characters before the first difference, 160 characters of each text. A
    // difference at 100 shows both from 40.
    std::size_t at = 0;
    while (at < ca.size() && at < cb.size() && ca[at] == cb[at]) ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    *difference = "...\n  " + ca.substr(from, 160) + "\nvs\n  " + cb.substr(from, 160);
  }
  return false;
}

// The whole package is read at construction. readPackage throws for a non-zip, so construction
// does too. For duplicate names the last entry wins.
PackageView::PackageView(const std::string& path) {
  for (auto& entry : readPackage(path)) parts_[entry.name] = std::move(entry.content);
}

// A missing part gives a reference to a static empty string.
const std::string& PackageView::content(const std::string& part) const {
  static const std::string kNone;
  auto found = parts_.find(part);
  return found == parts_.end() ? kNone : found->second;
}

std::vector<std::string> PackageView::partNames() const {
  std::vector<std::string> names;
  for (const auto& [name, content] : parts_) names.push_back(name);
  return names;
}

// The .rels name comes from the part. "" gives "_rels/.rels", "ppt/presentation.xml" gives
// "ppt/_rels/presentation.xml.rels", and "a.xml" gives "_rels/a.xml.rels". A missing .rels gives
// an empty list. Part names keep the target's spelling and are not matched case-insensitively.
std::vector<PackageView::Rel> PackageView::rels(const std::string& part) const {
  std::string relsName;
  if (part.empty()) {
    relsName = "_rels/.rels";
  } else {
    const auto slash = part.rfind('/');
    relsName = slash == std::string::npos
                   ? "_rels/" + part + ".rels"
                   : part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
  }
  std::vector<Rel> list;
  auto found = parts_.find(relsName);
  if (found == parts_.end()) return list;
  pugi::xml_document document;
  document.load_string(found->second.c_str());
  for (auto node : document.document_element().children()) {
    Rel rel;
    rel.id = node.attribute("Id").value();
    rel.type = node.attribute("Type").value();
    rel.target = node.attribute("Target").value();
    rel.external = std::string(node.attribute("TargetMode").value()) == "External";
    if (!rel.external) rel.part = resolve(part.empty() ? "x" : part, rel.target);
    list.push_back(rel);
  }
  return list;
}

// Returns the part of the first relationship whose type ends in "/" + kind, such as
// "/slideLayout". The result is "" when there is none, or when that relationship is external and
// so has no part.
std::string PackageView::related(const std::string& part, const std::string& kind) const {
  for (const auto& rel : rels(part)) {
    const std::string suffix = "/" + kind;
    if (rel.type.size() >= suffix.size() &&
        rel.type.compare(rel.type.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return rel.part;
    }
  }
  return "";
}

// Slide parts in the order of the presentation's sldIdLst, each entry's prefixed id looked up
// among the main part's relationships. An id with no relationship gives "" in the list.
std::vector<std::string> PackageView::slides() const {
  const std::string main = presentation();
  std::map<std::string, std::string> byId;
  for (const auto& rel : rels(main)) byId[rel.id] = rel.part;
  pugi::xml_document document;
  document.load_string(content(main).c_str());
  std::vector<std::string> list;
  for (auto node : document.document_element().children()) {
    if (local(node.name()) != "sldIdLst") continue;
    for (auto entry : node.children()) {
      for (auto attribute : entry.attributes()) {
        if (local(attribute.name()) == "id" && std::strchr(attribute.name(), ':'))
          list.push_back(byId[attribute.value()]);
      }
    }
  }
  return list;
}

}  // namespace deckweld::testsupport
