#include "engine/transfer/CustomShowLinks.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/PresentationDocument.h"
#include "engine/package/Part.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/TransferLedger.h"

namespace deckweld::engine {

namespace {

constexpr std::string_view kShowAction = "ppaction://customshow?";

// An action that plays a show, split around its id's value, so that the id
// can be replaced and the rest kept ("...?id=" + id + "&return=true").
struct ShowAction {
  std::string before;
  std::optional<std::uint64_t> id;  // none: the action names no show by a readable id
  std::string after;
};

ShowAction showActionOf(std::string_view action) {
  // The parameters are "name=value" joined by '&'; the show is the one named "id".
  for (std::size_t at = kShowAction.size(); at < action.size();) {
    const std::size_t end = std::min(action.find('&', at), action.size());
    if (action.substr(at, 3) == "id=") {
      ShowAction show{std::string(action.substr(0, at + 3)), std::nullopt, std::string(action.substr(end))};
      std::uint64_t id = 0;
      const char* last = action.data() + end;
      const auto [stop, error] = std::from_chars(action.data() + at + 3, last, id);
      if (error == std::errc() && stop == last) show.id = id;
      return show;
    }
    at = end + 1;
  }
  return ShowAction{std::string(action), std::nullopt, ""};
}

// The elements of a part's XML whose action plays a custom show.
std::vector<pugi::xml_node> showLinksOf(Part& part) {
  std::vector<pugi::xml_node> links;
  forEachElement(part.xml().document_element(), [&](pugi::xml_node node) {
    const pugi::xml_attribute action = node.attribute("action");
    if (action && std::string_view(action.value()).substr(0, kShowAction.size()) == kShowAction)
      links.push_back(node);
  });
  return links;
}

}  // namespace

void repointShowLinks(PresentationDocument& target, std::uint64_t source, Part& original, Part& pasted) {
  if (showLinksOf(original).empty()) return;
  TransferLedger& ledger = TransferLedger::of(target);
  for (pugi::xml_node link : showLinksOf(pasted)) {
    const ShowAction action = showActionOf(link.attribute("action").value());
    const std::optional<std::uint64_t> id = action.id ? ledger.showIdOf(source, *action.id) : std::nullopt;
    if (!id) {
      link.parent().remove_child(link);
      continue;
    }
    link.attribute("action").set_value((action.before + std::to_string(*id) + action.after).c_str());
    ledger.showLinked(pasted.name(), *id);
  }
  pasted.markChanged();
}

void removeShowLinks(Part& part, const std::unordered_set<std::uint64_t>& showIds) {
  bool removed = false;
  for (pugi::xml_node link : showLinksOf(part)) {
    const ShowAction action = showActionOf(link.attribute("action").value());
    if (action.id && showIds.count(*action.id) != 0) {
      link.parent().remove_child(link);
      removed = true;
    }
  }
  if (removed) part.markChanged();
}

}  // namespace deckweld::engine
