// Walks every element of a parsed document in document order, without
// recursion: a file from outside may nest as deep as it likes.
#pragma once

#include <pugixml.hpp>

template <class Visit>
void ForEachElement(const pugi::xml_document& document, Visit visit) {
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element) visit(node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node == document) return;
    }
    if (node) node = node.next_sibling();
  }
}
