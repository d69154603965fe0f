// Validation of a package's XML parts against the ISO/IEC 29500 transitional
// schemas (and the packaging schemas) with libxml2, after markup
// compatibility is applied as a consumer that knows only those schemas would:
// the first mc:Choice whose namespaces it knows, else mc:Fallback; elements
// and attributes of ignorable namespaces it does not know dropped. Parts in
// other namespaces (extensions, VML) are not judged; extension lists are
// validated laxly, as the schemas say.
#pragma once

#include <string>
#include <vector>

namespace deckweld::testsupport {

// Whether the schemas are where the tests expect them (../shared/schemas).
bool haveSchemas();

// The schema errors of the package's parts, one line each: "part: message".
std::vector<std::string> schemaErrors(const std::string& package);

// The schema errors of `output` that no input has already (real decks carry
// faults of their own that a join faithfully keeps); errors are compared with
// part numbers left out, since copied parts are renumbered.
std::vector<std::string> newSchemaErrors(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace deckweld::testsupport
