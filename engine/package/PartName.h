// Part names of an Open XML package: normalising, the case-insensitive key,
// resolving a relationship target against its source part (in exactly one
// function), and writing a target back relative to its source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace deckweld::engine {

// "/ppt/slides/slide1.xml" from a zip entry name "ppt/slides/slide1.xml";
// nullopt for a name that is empty, climbs out of the package ("../"), holds
// empty or dot segments, backslashes or control characters.
std::optional<std::string> partNameFromEntry(std::string_view entryName);

// The zip entry name of a part ("/a/b" -> "a/b").
std::string entryNameOf(const std::string& partName);

// The key under which part names compare: ASCII letters folded to lower case.
std::string partKey(std::string_view partName);

// Decodes %XX escapes; nullopt for a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

// Resolves a relationship target against the part that holds the relationship
// ("/" for the package's own relationships): a leading "/" means the package
// root, otherwise the target is relative to the source part's folder; "." and
// ".." are folded and escapes decoded. nullopt when the result climbs out of
// the package or is not a valid part name.
std::optional<std::string> resolveTarget(const std::string& sourcePart, std::string_view target);

// The target to write in a relationship of `sourcePart` that points at
// `targetPart`: relative to the source's folder, escaped where needed.
std::string relativeTarget(const std::string& sourcePart, const std::string& targetPart);

// "/ppt/slides/_rels/slide1.xml.rels" for "/ppt/slides/slide1.xml";
// "/_rels/.rels" for "/".
std::string relationshipsPartOf(const std::string& partName);

// For a relationships part, the part whose relationships it holds ("/" for the
// package's); nullopt when the name is not a relationships part.
std::optional<std::string> sourceOfRelationshipsPart(const std::string& partName);

// "/ppt/slides" and "slide1.xml" and "xml" of "/ppt/slides/slide1.xml".
std::string folderOf(const std::string& partName);
std::string fileNameOf(const std::string& partName);
std::string extensionOf(const std::string& partName);  // lower case, no dot

}  // namespace deckweld::engine
