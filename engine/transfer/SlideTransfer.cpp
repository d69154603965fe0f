#include "engine/transfer/SlideTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/model/PartContent.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/CustomShowLinks.h"
#include "engine/transfer/DesignIdentity.h"
#include "engine/transfer/EmbeddedFonts.h"
#include "engine/transfer/ScaledParts.h"
#include "engine/transfer/SlideScaling.h"
#include "engine/transfer/SlideZooms.h"
#include "engine/transfer/TableStyleTransfer.h"
#include "engine/transfer/TextDefaults.h"
#include "engine/transfer/ThemeStyles.h"
#include "engine/transfer/TransferLedger.h"

namespace deckweld::engine {

namespace {

// "slide" of "slide12.xml": the name a copy is numbered under.
std::string stemOf(const std::string& partName) {
  std::string file = fileNameOf(partName);
  const std::size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.resize(dot);
  while (!file.empty() && file.back() >= '0' && file.back() <= '9') file.pop_back();
  return file.empty() ? "part" : file;
}

bool isPresentationLevel(const std::string& contentType) {
  return isPresentationMainType(contentType) || contentType == contenttype::kCommentAuthors ||
         contentType == contenttype::kAuthors || contentType == contenttype::kExtendedProperties ||
         contentType.find("presentationml.presProps") != std::string::npos ||
         contentType.find("presentationml.viewProps") != std::string::npos ||
         contentType.find("presentationml.tableStyles") != std::string::npos ||
         contentType.find("presentationml.handoutMaster") != std::string::npos ||
         contentType.find("core-properties") != std::string::npos;
}

struct SchemeOverride {
  pugi::xml_node scheme;  // a:clrScheme of another theme
  std::uint64_t fingerprint = 0;
};

// Copies parts of one presentation into another, each part at most once per
// copier, with their relationships; relationship ids stay as they are.
void noteCustomShows(PresentationDocument& target, PresentationDocument& source);

// Whether a part of this type can hold links that play a custom show of its
// deck beside slides: notes pages, masters and layouts.
bool holdsShowLinks(const std::string& contentType) {
  return contentType == contenttype::kNotesSlide || contentType == contenttype::kSlideMaster ||
         contentType == contenttype::kSlideLayout;
}

// The fit of a notes page of `source` to the notes size of `target`.
SlideScale notesFitOf(PresentationDocument& source, PresentationDocument& target) {
  const pugi::xml_node from = childInNamespace(source.presentationElement(), ns::kPresentation, "notesSz");
  const pugi::xml_node to = childInNamespace(target.presentationElement(), ns::kPresentation, "notesSz");
  const std::int64_t fromWidth = from.attribute("cx").as_llong();
  const std::int64_t fromHeight = from.attribute("cy").as_llong();
  const std::int64_t toWidth = to.attribute("cx").as_llong();
  const std::int64_t toHeight = to.attribute("cy").as_llong();
  if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0) return SlideScale();
  return SlideScale::fit(fromWidth, fromHeight, toWidth, toHeight);
}

class Copier {
 public:
  Copier(PresentationDocument& source, PresentationDocument& target) : source_(source), target_(target) {}

  // Source slides of the batch and the target slides they become.
  std::unordered_map<std::string, std::string> slides;
  // The target layout a slide being pasted binds to.
  std::string layoutTarget;
  // Whether a master and its layouts are being copied as a design.
  bool importingDesign = false;
  // The new id of the slide being pasted (modern comments name it).
  long slideId = 0;

  void remember(Part& from, const std::string& to) { copied_[partKey(from.name())] = to; }

  // Copies a part that a slide (or a part of a slide) depends on, and then
  // everything its relationships reach. The parts are walked with a stack of
  // their own, not by recursion: a chain of parts is as long as its package
  // makes it, and the call stack is not.
  std::string copy(Part& part) {
    std::vector<Pending> stack;
    const std::string name = copyOne(part, stack);
    drain(stack);
    return name;
  }

  // Writes the relationships of `from` onto its copy `to`, each pointing at the
  // copy of its target. Returns the ids of slide jumps that were dropped.
  std::vector<std::string> copyRelationships(Part& from, Part& to) {
    std::vector<Pending> stack;
    stack.push_back(pendingFor(from, to));
    std::vector<std::string> dropped;
    drain(stack, &dropped);
    return dropped;
  }

  void setScheme(SchemeOverride scheme) { scheme_ = scheme; }
  // Masters and layouts copied from here on, and the charts and diagram
  // drawings of the parts copied, are fitted to the target's size.
  void setScale(const SlideScale& scale) { scale_ = scale; }
  // Masters and layouts copied from here on carry these text defaults (a
  // null node: none).
  void setTextDefaults(pugi::xml_node defaults) { textDefaults_ = defaults; }

 private:
  // A part whose relationships are being copied: the next one to copy, and
  // the ids dropped so far.
  struct Pending {
    Part* to = nullptr;
    std::vector<Relationship> list;
    std::size_t next = 0;
    std::vector<std::string> dropped;
  };

  Pending pendingFor(Part& from, Part& to) {
    Pending pending;
    pending.to = &to;
    pending.list = from.relationships().all();
    to.relationships().markChanged();
    return pending;
  }

  // The part's copy made (or found) with its content; its relationships are
  // left on `stack` for drain().
  std::string copyOne(Part& part, std::vector<Pending>& stack) {
    const std::string key = partKey(part.name());
    if (auto found = copied_.find(key); found != copied_.end()) return found->second;
    const std::string folder = folderOf(part.name());
    const bool media = partKey(folder) == "/ppt/media" && !part.hasRelationships();
    if (media) {
      auto& index = target_.mediaIndex();
      const std::uint64_t quick = quickContentKey(part);
      auto [first, last] = index.equal_range(quick);
      for (auto it = first; it != last; ++it) {
        Part* existing = target_.package().find(it->second);
        if (existing && sameContent(*existing, part)) {
          copied_[key] = existing->name();
          return existing->name();
        }
      }
    }
    part.verifyStored();
    const std::string name = target_.package().freeName(folder.empty() ? std::string("/ppt") : folder,
                                                        stemOf(part.name()), extensionOf(part.name()));
    Part& copy = target_.package().addPart(name, part.contentType());
    copy.copyContentFrom(part);
    copied_[key] = name;
    if (media) target_.mediaIndex().emplace(quickContentKey(copy), name);
    if (part.contentType() == contenttype::kNotesSlide) {
      target_.addedNotesSlide();
      // A notes page keeps the page size of notes, not of slides: one of
      // another notes size (a landscape one into portrait notes) is fitted
      // to the target's, what it states itself and not its text.
      const SlideScale notes = notesFitOf(source_, target_);
      if (!notes.identity()) {
        scalePart(copy.xml().document_element(), notes, ScaledPartKind::Slide);
        copy.markChanged();
      }
    }
    // Read as bytes first: most such parts play no show, and are then not parsed here.
    if (holdsShowLinks(part.contentType()) &&
        part.bytes().find("ppaction://customshow") != std::string::npos) {
      noteCustomShows(target_, source_);
      repointShowLinks(target_, source_.serial(), part, copy);
    }
    if (part.contentType() == contenttype::kTheme && scheme_) replaceScheme(copy);
    // Text defaults first, so that the sizes they write are fitted too.
    if ((part.contentType() == contenttype::kSlideMaster ||
         part.contentType() == contenttype::kSlideLayout) &&
        writeTextDefaults(textDefaults_, copy.xml().document_element())) {
      copy.markChanged();
    }
    if (!scale_.identity()) {
      if (part.contentType() == contenttype::kSlideMaster) {
        fitDesignPart(copy.xml().document_element(), scale_, ScaledPartKind::Master, source_);
        copy.markChanged();
      } else if (part.contentType() == contenttype::kSlideLayout) {
        fitDesignPart(copy.xml().document_element(), scale_, ScaledPartKind::Layout, source_);
        copy.markChanged();
      } else if (part.contentType() == contenttype::kTheme) {
        fitThemeStyles(copy.xml().document_element(), scale_);
        copy.markChanged();
      } else if (isFittedWithItsSlide(part.contentType())) {
        fitWithItsSlide(part.contentType(), copy.xml().document_element(), scale_);
        copy.markChanged();
      }
    }
    if (part.hasRelationships()) stack.push_back(pendingFor(part, copy));
    return name;
  }

  // Copies the relationships of every part on the stack, depth first: a
  // target met for the first time is copied and its own relationships are
  // done before the next relationship of the part that points at it. The ids
  // dropped from the bottom part are handed to `dropped`.
  void drain(std::vector<Pending>& stack, std::vector<std::string>* dropped = nullptr) {
    const std::size_t bottom = stack.empty() ? 0 : stack.size() - 1;
    while (stack.size() > bottom) {
      Pending& top = stack.back();
      if (top.next == top.list.size()) {
        if (stack.size() == bottom + 1 && dropped) {
          *dropped = std::move(top.dropped);
        } else if (!top.dropped.empty() && isParsableXml(top.to->contentType())) {
          // A relationship left behind takes the elements that name it along.
          removeRelationshipReferences(*top.to, top.dropped);
        }
        stack.pop_back();
        continue;
      }
      const Relationship rel = top.list[top.next++];
      Relationships& out = top.to->relationships();
      const std::size_t depth = stack.size();
      std::optional<std::string> target = targetOf(rel, stack);
      // copyOne may have grown the stack: `top` is not to be used from here.
      Pending& owner = stack[depth - 1];
      if (!target) {
        owner.dropped.push_back(rel.id);
        continue;
      }
      Relationship copy = rel;
      if (!target->empty()) copy.targetPart = *target;
      out.addAsIs(copy);
    }
  }

  // Where a copied relationship points: the copy of its target (made now when
  // needed), "" to keep it as it is, or nothing to drop it.
  std::optional<std::string> targetOf(const Relationship& rel, std::vector<Pending>& stack) {
    Part* target = rel.external || rel.targetPart.empty() ? nullptr : source_.package().find(rel.targetPart);
    if (!target) return std::string();  // external, or an input's own dangling target: carried as it is
    const std::string& type = target->contentType();
    const std::string key = partKey(target->name());
    if (auto done = copied_.find(key); done != copied_.end()) return done->second;
    if (type == contenttype::kSlide) {
      if (auto mapped = slides.find(key); mapped != slides.end()) return mapped->second;
      if (const std::string* earlier = TransferLedger::of(target_).pastedCopyOf(source_.serial(), key))
        return *earlier;
      if (importingDesign) return std::nullopt;  // a design does not wait for slides
      // The slide jumped to may still come; until then the relationship keeps
      // its id and points at its own part.
      const std::string& holder = stack.back().to->name();
      TransferLedger::of(target_).addPendingJump({source_.serial(), key, holder, rel.id});
      return holder;
    }
    if (type == contenttype::kSlideLayout) {
      if (importingDesign) return copyOne(*target, stack);
      if (!layoutTarget.empty()) return layoutTarget;
      return std::nullopt;
    }
    if (type == contenttype::kSlideMaster) {
      if (!importingDesign) return std::nullopt;
      return copyOne(*target, stack);
    }
    if (type == contenttype::kNotesMaster) return notesMaster(*target, stack);
    if (isPresentationLevel(type)) return std::nullopt;
    if (rel.kind == RelType::Comments) return copyLegacyComments(*target, stack);
    if (rel.kind == RelType::ModernComments) return copyModernComments(*target, stack);
    return copyOne(*target, stack);
  }

  std::string notesMaster(Part& sourceNotesMaster, std::vector<Pending>& stack) {
    if (Part* existing = target_.notesMaster()) return existing->name();
    const std::string name = copyOne(sourceNotesMaster, stack);
    target_.setNotesMaster(target_.package().part(name));
    return name;
  }

  // The presentation-level part as it is now, put back when the change fails.
  void keepForRollBack(Part& part) {
    auto before = std::make_shared<pugi::xml_document>();
    before->reset(part.xml());
    target_.onRollBack([&part, before] {
      part.xml().reset(*before);
      part.markChanged();
    });
  }

  void replaceScheme(Part& theme) {
    pugi::xml_node elements = childInNamespace(theme.xml().document_element(), ns::kDrawing, "themeElements");
    pugi::xml_node old = childInNamespace(elements, ns::kDrawing, "clrScheme");
    if (!old) return;
    elements.insert_copy_before(scheme_->scheme, old);
    elements.remove_child(old);
    theme.markChanged();
  }

  std::string copyLegacyComments(Part& comments, std::vector<Pending>& pending) {
    const std::string name = copyOne(comments, pending);
    Part& copied = target_.package().part(name);
    struct Author {
      std::string name;
      std::string initials;
    };
    std::unordered_map<std::string, Author> sourceAuthors;
    if (const Relationship* rel =
            source_.presentationPart().relationships().firstOf(RelType::CommentAuthors)) {
      if (Part* list = rel->external ? nullptr : source_.package().find(rel->targetPart)) {
        for (pugi::xml_node author : childrenNamed(list->xml().document_element(), "cmAuthor")) {
          sourceAuthors[author.attribute("id").value()] = {author.attribute("name").value(),
                                                           author.attribute("initials").value()};
        }
      }
    }
    Part& authors = target_.presentationLevelPart(RelType::CommentAuthors, "/ppt/commentAuthors.xml",
                                                  contenttype::kCommentAuthors);
    if (!authors.stored() && !authors.changed()) {
      authors.setBytes(std::string("<p:cmAuthorLst xmlns:a=\"") + ns::kDrawing + "\" xmlns:r=\"" +
                       ns::kRelationships + "\" xmlns:p=\"" + ns::kPresentation + "\"/>");
    }
    keepForRollBack(authors);
    pugi::xml_node authorList = authors.xml().document_element();
    const std::string prefix(prefixOf(authorList.name()));
    // Comments and the replies that name them (p15:parentCm) are renumbered
    // together: "author/index" before -> after.
    std::unordered_map<std::string, std::pair<std::string, std::string>> renumbered;
    for (pugi::xml_node comment : childrenNamed(copied.xml().document_element(), "cm")) {
      const std::string oldAuthor = comment.attribute("authorId").value();
      const Author& from = sourceAuthors[oldAuthor];
      pugi::xml_node match;
      long highest = -1;
      long colour = -1;
      for (pugi::xml_node author : childrenNamed(authorList, "cmAuthor")) {
        highest = std::max(highest, std::strtol(author.attribute("id").value(), nullptr, 10));
        colour = std::max(colour, std::strtol(author.attribute("clrIdx").value(), nullptr, 10));
        if (from.name == author.attribute("name").value() &&
            from.initials == author.attribute("initials").value()) {
          match = author;
        }
      }
      if (!match) {
        match = authorList.append_child(qualified(prefix, "cmAuthor").c_str());
        match.append_attribute("id") = std::to_string(highest + 1).c_str();
        match.append_attribute("name") = from.name.c_str();
        match.append_attribute("initials") = from.initials.c_str();
        match.append_attribute("lastIdx") = "0";
        match.append_attribute("clrIdx") = std::to_string(colour + 1).c_str();
      }
      pugi::xml_attribute last = match.attribute("lastIdx");
      if (!last) last = match.append_attribute("lastIdx");
      const std::string index = std::to_string(std::strtol(last.value(), nullptr, 10) + 1);
      last.set_value(index.c_str());
      const std::string newAuthor = match.attribute("id").value();
      renumbered[oldAuthor + "/" + comment.attribute("idx").value()] = {newAuthor, index};
      comment.attribute("authorId").set_value(newAuthor.c_str());
      if (pugi::xml_attribute idx = comment.attribute("idx")) idx.set_value(index.c_str());
    }
    forEachElement(copied.xml().document_element(), [&](pugi::xml_node node) {
      if (localName(node) != "parentCm") return;
      auto found = renumbered.find(std::string(node.attribute("authorId").value()) + "/" +
                                   node.attribute("idx").value());
      if (found != renumbered.end()) {
        node.attribute("authorId").set_value(found->second.first.c_str());
        node.attribute("idx").set_value(found->second.second.c_str());
      }
    });
    copied.markChanged();
    authors.markChanged();
    return name;
  }

  std::string copyModernComments(Part& comments, std::vector<Pending>& pending) {
    const std::string name = copyOne(comments, pending);
    Part& copied = target_.package().part(name);
    forEachElement(copied.xml().document_element(), [&](pugi::xml_node node) {
      if (localName(node) != "sldMk") return;
      if (pugi::xml_attribute id = node.attribute("sldId")) id.set_value(std::to_string(slideId).c_str());
    });
    copied.markChanged();

    const Relationship* rel = source_.presentationPart().relationships().firstOf(RelType::Authors);
    Part* sourceAuthors = rel && !rel->external ? source_.package().find(rel->targetPart) : nullptr;
    if (!sourceAuthors) return name;
    Part& authors =
        target_.presentationLevelPart(RelType::Authors, "/ppt/authors.xml", contenttype::kAuthors);
    if (!authors.stored() && !authors.changed()) {
      authors.setBytes(std::string("<p188:authorLst xmlns:a=\"") + ns::kDrawing + "\" xmlns:r=\"" +
                       ns::kRelationships + "\" xmlns:p188=\"" + ns::kModernComments + "\"/>");
    }
    keepForRollBack(authors);
    pugi::xml_node list = authors.xml().document_element();
    std::unordered_set<std::string> known;
    for (pugi::xml_node author : childrenNamed(list, "author")) known.insert(author.attribute("id").value());
    bool added = false;
    for (pugi::xml_node author : childrenNamed(sourceAuthors->xml().document_element(), "author")) {
      if (known.insert(author.attribute("id").value()).second) {
        list.append_copy(author);
        added = true;
      }
    }
    if (added) authors.markChanged();
    return name;
  }

  PresentationDocument& source_;
  PresentationDocument& target_;
  std::unordered_map<std::string, std::string> copied_;
  std::optional<SchemeOverride> scheme_;
  SlideScale scale_;
  pugi::xml_node textDefaults_;
};

SlideScale fitOf(const PresentationDocument& source, const PresentationDocument& target) {
  return SlideScale::fit(source.slideWidth(), source.slideHeight(), target.slideWidth(),
                         target.slideHeight());
}

std::string layoutType(Part& layout) {
  const char* type = layout.xml().document_element().attribute("type").value();
  return *type ? type : "cust";
}

std::string layoutName(Part& layout) {
  return childInNamespace(layout.xml().document_element(), ns::kPresentation, "cSld")
      .attribute("name")
      .value();
}

// The layout of `master` that fits `wanted` best: same type and name, then
// same name, then same type, then the first.
Part* matchingLayout(PresentationDocument& target, Part& master, Part& wanted) {
  const std::vector<Part*> layouts = target.layoutsOf(master);
  if (layouts.empty()) return nullptr;
  const std::string type = layoutType(wanted);
  const std::string name = layoutName(wanted);
  Part* sameName = nullptr;
  Part* sameType = nullptr;
  for (Part* layout : layouts) {
    const bool typeMatches = layoutType(*layout) == type;
    const bool nameMatches = layoutName(*layout) == name;
    if (typeMatches && nameMatches) return layout;
    if (nameMatches && !sameName) sameName = layout;
    if (typeMatches && !sameType) sameType = layout;
  }
  if (sameName) return sameName;
  if (sameType) return sameType;
  return layouts.front();
}

int positionOf(const std::vector<Part*>& list, const Part& part) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == &part) return static_cast<int>(i);
  }
  return -1;
}

// The target master of the design `sourceMaster` heads in `source`: an
// identical one already in the target, or a copy.
Part& importDesign(PresentationDocument& target, PresentationDocument& source, Part& sourceMaster,
                   std::optional<SchemeOverride> scheme, const SlideScale& scale = SlideScale()) {
  const pugi::xml_node textDefaults = textDefaultsToKeep(target, source);
  const std::uint64_t wanted = designFingerprint(
      source, sourceMaster, scheme ? std::optional(scheme->fingerprint) : std::nullopt, &scale, textDefaults);
  for (Part* master : target.masters()) {
    if (designFingerprint(target, *master) == wanted) return *master;
  }
  Copier copier(source, target);
  copier.importingDesign = true;
  if (scheme) copier.setScheme(*scheme);
  copier.setScale(scale);
  copier.setTextDefaults(textDefaults);
  const std::string name = copier.copy(sourceMaster);
  Part& master = target.package().part(name);
  target.addMaster(master);
  return master;
}

void rebind(PresentationDocument& target, Part& slide, Part& master, int position, Part& wanted) {
  const std::vector<Part*> layouts = target.layoutsOf(master);
  Part* layout = position >= 0 && static_cast<std::size_t>(position) < layouts.size()
                     ? layouts[static_cast<std::size_t>(position)]
                     : matchingLayout(target, master, wanted);
  if (!layout) target.package().fail("the slide master " + master.name() + " has no layouts");
  Relationships& rels = slide.relationships();
  const Relationship* current = rels.firstOf(RelType::SlideLayout);
  if (!current) target.package().fail("the slide " + slide.name() + " has no slide layout");
  if (partKey(current->targetPart) != partKey(layout->name())) {
    target.onRollBack([&rels, id = current->id, before = current->targetPart] { rels.retarget(id, before); });
    rels.retarget(current->id, layout->name());
  }
}

void recolour(PresentationDocument& target, Part& slide, PresentationDocument& source, Part& sourceTheme);

// The layout of the target's master a slide binds to.
std::string targetLayout(PresentationDocument& target, Part& master, Part& wanted) {
  Part* layout = matchingLayout(target, master, wanted);
  if (!layout) target.package().fail("the slide master " + master.name() + " has no layouts");
  return layout->name();
}

// A failure of a paste or assignment, naming the slide it was for; the
// change was taken back before it is raised.
std::string describe(const std::exception& error) {
  const auto* failure = dynamic_cast<const Failure*>(&error);
  return failure ? failure->description() : std::string(error.what());
}

[[noreturn]] void failForSlide(const std::string& what, const std::exception& error) {
  const auto* failure = dynamic_cast<const Failure*>(&error);
  throw Failure(failure ? failure->number() : ErrorNumber::AutomationUnspecified,
                what + "; nothing of it was kept: " + describe(error));
}

std::string slideNamed(PresentationDocument& document, const std::string& slidePart) {
  const int index = document.indexOfSlide(slidePart);
  const std::string number = index > 0 ? "slide " + std::to_string(index) : "the slide " + slidePart;
  return number + " of " + document.package().fileName();
}

// The custom shows of `source`, noted in the target once per source.
void noteCustomShows(PresentationDocument& target, PresentationDocument& source) {
  if (TransferLedger::of(target).showsNoted(source.serial())) return;
  std::vector<TransferLedger::PendingShow> shows;
  Relationships& rels = source.presentationPart().relationships();
  for (pugi::xml_node show : childrenNamed(
           childInNamespace(source.presentationElement(), ns::kPresentation, "custShowLst"), "custShow")) {
    TransferLedger::PendingShow pending{
        source.serial(), show.attribute("name").value(), {}, show.attribute("id").as_ullong(), 0};
    for (pugi::xml_node slide : childrenNamed(childInNamespace(show, ns::kPresentation, "sldLst"), "sld")) {
      const Relationship* rel = rels.find(relationshipAttribute(slide, "id"));
      if (rel && !rel->external && !rel->targetPart.empty())
        pending.slideKeys.push_back(partKey(rel->targetPart));
    }
    shows.push_back(std::move(pending));
  }
  TransferLedger::of(target).noteShows(source.serial(), std::move(shows));
}

// The source-side reads of a paste, for one slide.
void checkSlide(PresentationDocument& source, Part& slide) {
  Part& layout = source.layoutOf(slide);
  layoutType(layout);
  layoutName(layout);
  Part& master = source.masterOf(layout);
  source.themeOf(master).xml();
  slide.verifyStored();
  slide.xml();
  // The parts the copier would copy: everything the slide's relationships
  // reach, except other slides, the design and presentation-level parts.
  std::vector<Part*> stack{&slide};
  std::unordered_set<std::string> seen{partKey(slide.name())};
  while (!stack.empty()) {
    Part& part = *stack.back();
    stack.pop_back();
    for (const Relationship& rel : part.relationships().all()) {
      if (!rel.external && rel.targetPart.empty() && source.package().unresolvedTargetsAreDamage()) {
        source.package().fail("the relationship " + rel.id + " of " + part.name() + " leads to \"" +
                              rel.target + "\", which is no part of the package");
      }
      Part* target = rel.external || rel.targetPart.empty() ? nullptr : source.package().find(rel.targetPart);
      if (!target || !seen.insert(partKey(target->name())).second) continue;
      const std::string& type = target->contentType();
      if (type == contenttype::kSlide || type == contenttype::kSlideLayout ||
          type == contenttype::kSlideMaster || type == contenttype::kNotesMaster || isPresentationLevel(type))
        continue;
      target->verifyStored();
      if (rel.kind == RelType::Comments || rel.kind == RelType::ModernComments) target->xml();
      if (target->hasRelationships()) stack.push_back(target);
    }
  }
}

}  // namespace

void checkSlideForPaste(PresentationDocument& source, Part& slide) {
  // The slide's XML, when the check is what parsed it, is let go again, so
  // that checking a whole presentation never holds more than one slide's.
  const bool parsed = slide.xmlLoaded();
  try {
    checkSlide(source, slide);
  } catch (...) {
    if (!parsed) slide.releaseXml();
    throw;
  }
  if (!parsed) slide.releaseXml();
}

std::vector<std::string> leaveOutSlidesThatCannotBePasted(PresentationDocument& document) {
  std::vector<std::string> reasons;
  std::vector<std::string> leftOut;
  for (const PresentationDocument::SlideEntry& entry : document.slides()) {
    try {
      checkSlideForPaste(document, document.package().part(entry.part));
    } catch (const std::exception& error) {
      reasons.push_back(slideNamed(document, entry.part) + " cannot be pasted: " + describe(error));
      leftOut.push_back(entry.part);
    }
  }
  if (!leftOut.empty()) document.removeSlides(leftOut);
  return reasons;
}

std::vector<std::string> pasteSlides(PresentationDocument& target, const std::vector<SlideSource>& slides) {
  // The slides are pasted whole or not at all: whatever a slide that cannot
  // be copied brought along before it failed is taken back.
  if (slides.empty()) return {};
  TransferLedger::of(target).letGoOfSlidesReadForPaste();
  std::vector<std::pair<std::weak_ptr<PresentationDocument>, std::string>> readHere;
  std::size_t current = 0;
  try {
    PresentationDocument::Change change(target);
    // The design a pasted slide takes: that of the last slide, else the first.
    Part* referenceMaster = nullptr;
    if (!target.slides().empty()) {
      Part& last = target.package().part(target.slides().back().part);
      referenceMaster = &target.masterOf(target.layoutOf(last));
    } else if (!target.masters().empty()) {
      referenceMaster = target.masters().front();
    }

    std::unordered_map<PresentationDocument*, std::unique_ptr<Copier>> copiers;
    std::vector<std::string> names;
    for (const SlideSource& source : slides) {
      auto& copier = copiers[source.document.get()];
      if (!copier) copier = std::make_unique<Copier>(*source.document, target);
      Part& slide = source.document->package().part(source.slidePart);
      const std::string name = target.package().freeName("/ppt/slides", "slide", "xml");
      target.package().addPart(name, slide.contentType());
      copier->slides[partKey(slide.name())] = name;
      names.push_back(name);
    }

    for (; current < slides.size(); ++current) {
      PresentationDocument& source = *slides[current].document;
      Copier& copier = *copiers[&source];
      Part& from = source.package().part(slides[current].slidePart);
      Part& to = target.package().part(names[current]);
      const bool fromParsed = from.xmlLoaded();
      checkSlide(source, from);
      Part& sourceLayout = source.layoutOf(from);
      const SlideScale scale = fitOf(source, target);
      from.verifyStored();
      to.copyContentFrom(from);
      copier.slideId = target.appendSlide(to, source.sectionOf(from.name()));
      TransferLedger::of(target).slidePasted(source.serial(), partKey(from.name()), to.name());
      if (referenceMaster) {
        copier.layoutTarget = targetLayout(target, *referenceMaster, sourceLayout);
      } else {
        // A target without any design takes the slide's own.
        Part& master = importDesign(target, source, source.masterOf(sourceLayout), std::nullopt, scale);
        const int position = positionOf(source.layoutsOf(source.masterOf(sourceLayout)), sourceLayout);
        const std::vector<Part*> layouts = target.layoutsOf(master);
        copier.layoutTarget = position >= 0 && static_cast<std::size_t>(position) < layouts.size()
                                  ? layouts[static_cast<std::size_t>(position)]->name()
                                  : targetLayout(target, master, sourceLayout);
        referenceMaster = &master;
      }
      copier.setScale(scale);  // the slide's charts and diagram drawings are fitted with it
      const std::vector<std::string> dropped = copier.copyRelationships(from, to);
      if (!dropped.empty()) removeRelationshipReferences(to, dropped);
      if (namesTableStyle(from.xml().document_element())) carryTableStyles(target, source, to, scale);
      noteCustomShows(target, source);
      repointShowLinks(target, source.serial(), from, to);
      TransferLedger::of(target).addPendingZooms(slideZoomsOf(source, from, to));
      // The source slide is read no further: a large one is let go before its
      // copy is parsed to be changed, so that one of the two is held at a time.
      if (!fromParsed && from.xmlIsLarge()) from.releaseXml();
      keepTextDefaults(target, source, to);  // before fitting, so that the sizes it writes are fitted too
      if (!scale.identity()) {
        // Notes pages keep their own size: only the slide is fitted.
        fitDesignPart(to.xml().document_element(), scale, ScaledPartKind::Slide, source);
        to.markChanged();
      }
      if (!fromParsed && from.xmlLoaded()) readHere.emplace_back(slides[current].document, from.name());
      if (to.xmlIsLarge()) to.releaseXml();
    }
    // Fonts once per source, after its slides: a face both embed is then
    // weighed against all the text set in it.
    std::vector<std::pair<PresentationDocument*, std::vector<Part*>>> bySource;
    for (const SlideSource& slide : slides) {
      PresentationDocument* source = slide.document.get();
      auto it =
          std::find_if(bySource.begin(), bySource.end(), [&](const auto& s) { return s.first == source; });
      if (it == bySource.end()) it = bySource.insert(bySource.end(), {source, {}});
      it->second.push_back(&source->package().part(slide.slidePart));
    }
    for (auto& [source, sourceSlides] : bySource) {
      Copier& copier = *copiers[source];
      carryEmbeddedFonts(target, *source, sourceSlides, [&copier](Part& part) { return copier.copy(part); });
    }
    change.keep();
    TransferLedger::of(target).slidesReadForPaste(std::move(readHere));
    return names;
  } catch (const std::exception& error) {
    const SlideSource& failed = slides[std::min(current, slides.size() - 1)];  // not empty
    failForSlide("Slides.Paste: " + slideNamed(*failed.document, failed.slidePart) + " cannot be pasted",
                 error);
  }
}

void applyDesign(PresentationDocument& target, Part& slide, PresentationDocument& source,
                 Part& sourceLayout) {
  try {
    PresentationDocument::Change change(target);
    Part& sourceMaster = source.masterOf(sourceLayout);
    const int position = positionOf(source.layoutsOf(sourceMaster), sourceLayout);
    Part& master = importDesign(target, source, sourceMaster, std::nullopt, fitOf(source, target));
    rebind(target, slide, master, position, sourceLayout);
    change.keep();
  } catch (const std::exception& error) {
    failForSlide("Design: the design of " + source.package().fileName() + " cannot be given to " +
                     slideNamed(target, slide.name()),
                 error);
  }
}

void applyColorScheme(PresentationDocument& target, Part& slide, PresentationDocument& source,
                      Part& sourceTheme) {
  try {
    PresentationDocument::Change change(target);
    recolour(target, slide, source, sourceTheme);
    change.keep();
  } catch (const std::exception& error) {
    failForSlide("ColorScheme: the colour scheme of " + source.package().fileName() + " cannot be given to " +
                     slideNamed(target, slide.name()),
                 error);
  }
}

namespace {

void recolour(PresentationDocument& target, Part& slide, PresentationDocument& source, Part& sourceTheme) {
  Part& layout = target.layoutOf(slide);
  Part& master = target.masterOf(layout);
  Part& theme = target.themeOf(master);
  const std::uint64_t wanted = schemeFingerprint(source, sourceTheme);
  if (schemeFingerprint(target, theme) == wanted) return;
  pugi::xml_node elements =
      childInNamespace(sourceTheme.xml().document_element(), ns::kDrawing, "themeElements");
  pugi::xml_node scheme = childInNamespace(elements, ns::kDrawing, "clrScheme");
  if (!scheme) source.package().fail("the theme " + sourceTheme.name() + " has no colour scheme");
  const int position = positionOf(target.layoutsOf(master), layout);
  Part& recoloured = importDesign(target, target, master, SchemeOverride{scheme, wanted});
  rebind(target, slide, recoloured, position, layout);
}

}  // namespace

}  // namespace deckweld::engine
