// Walking an element tree in document order without recursion: parts are
// parsed up to kMaxXmlDepth levels deep, and every walk must get through the
// deepest of them on any thread's stack. The walk keeps no stack of its own
// either; it moves through the tree by the parent and sibling links.
#pragma once

#include <pugixml.hpp>
#include <type_traits>

namespace deckweld::engine {

// What a visit tells the walk to do next.
enum class Walk {
  Continue,      // into the node's children, then on
  SkipChildren,  // on to the next node after this one's children
  Stop,          // nowhere: the walk ends here
};

// Calls `enter` for `root` and for every node below it (elements, text and
// the rest) in document order, and `leave` for each entered node once its
// children are done, unless `enter` answered SkipChildren or Stop for it.
// `enter(pugi::xml_node)` returns a Walk; `leave(pugi::xml_node)` returns
// nothing. A visit may change the node it is given (its name, attributes and
// children); it may not remove it or its ancestors.
template <typename Enter, typename Leave>
void forEachNode(pugi::xml_node root, Enter&& enter, Leave&& leave) {
  if (!root) return;
  pugi::xml_node node = root;
  for (;;) {
    const Walk step = enter(node);
    if (step == Walk::Stop) return;
    if (step == Walk::Continue) {
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
      leave(node);
    }
    for (;;) {
      if (node == root) return;
      if (pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      leave(node);
    }
  }
}

// Calls `visit` for `root` and every element below it, in document order;
// other nodes are passed over (a document given as `root` is walked into
// without a visit). `visit(pugi::xml_node)` returns nothing, meaning
// Continue, or a Walk.
template <typename Visit>
void forEachElement(pugi::xml_node root, Visit&& visit) {
  forEachNode(
      root,
      [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element) return node == root ? Walk::Continue : Walk::SkipChildren;
        if constexpr (std::is_void_v<std::invoke_result_t<Visit&, pugi::xml_node>>) {
          visit(node);
          return Walk::Continue;
        } else {
          return visit(node);
        }
      },
      [](pugi::xml_node) {});
}

}  // namespace deckweld::engine
