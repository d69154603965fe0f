// A presentation over an Open XML package: the slide list in show order, the
// masters and the notes master, slide and master ids, the slide size, and the
// presentation-level bookkeeping a join needs (sections, document
// properties, the plain-presentation form when saving).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/model/DocumentLedger.h"
#include "engine/model/FreeIds.h"
#include "engine/package/Package.h"

namespace deckweld::engine {

class PresentationDocument {
 public:
  // Opens the Open XML presentation at `path` (an automation error names the
  // file and the fault).
  static std::shared_ptr<PresentationDocument> open(const std::string& path);
  explicit PresentationDocument(std::shared_ptr<Package> package);

  Package& package() const { return *package_; }
  Part& presentationPart() const { return *presentation_; }
  pugi::xml_node presentationElement() const;

  struct SlideEntry {
    long id = 0;
    std::string relationshipId;
    std::string part;
  };
  const std::vector<SlideEntry>& slides() const { return slides_; }
  // 1-based position of a slide part in show order; 0 when it is not a slide.
  int indexOfSlide(const std::string& slidePart) const;
  long slideIdOf(const std::string& slidePart) const;

  std::int64_t slideWidth() const { return slideWidth_; }
  std::int64_t slideHeight() const { return slideHeight_; }

  // The masters in sldMasterIdLst order.
  std::vector<Part*> masters() const;
  Part* notesMaster() const;
  // The design chain, each checked for its content type; an automation error
  // names a slide without a layout, a layout without a master, and so on.
  Part& layoutOf(Part& slide) const;
  Part& masterOf(Part& layout) const;
  Part& themeOf(Part& master) const;
  // The layouts of a master in sldLayoutIdLst order.
  std::vector<Part*> layoutsOf(Part& master) const;

  // The section a pasted slide had in its presentation.
  struct SectionOrigin {
    std::uint64_t source = 0;  // serial() of the source presentation
    std::string id;            // the section's id there; empty for a whole deck without sections
    std::string name;
    // The empty sections there just before this one (after the section
    // before it that has slides), and, for the last slide of the last
    // section with slides, the empty ones after it: they come along.
    std::vector<std::string> emptyBefore;
    std::vector<std::string> emptyAfter;
  };
  // The section of a slide of this presentation; for a presentation without
  // sections (or a slide in none), a section of its own named after its file.
  SectionOrigin sectionOf(const std::string& slidePart) const;

  // The file the presentation was opened from, as it was named (a converted
  // file's original).
  const std::string& openedFrom() const { return openedFrom_; }
  void setOpenedFrom(std::string path) { openedFrom_ = std::move(path); }

  // Bookkeeping for parts the transfer adds. A slide from a section goes
  // into a section of that name, made when the slide before did not come
  // from that same section; the target's own slides then go into a first
  // "Default Section" when it had none. A slide of a deck without sections
  // goes into a section named after its file, made the same way, but only
  // once there are sections: every slide must then be in one.
  long appendSlide(Part& slide,
                   const std::optional<SectionOrigin>& origin = std::nullopt);  // the new slide id
  void addMaster(Part& master);                                                 // also numbers its layouts
  void setNotesMaster(Part& notesMaster);
  // Adds a presentation-level part (comment authors, authors) related from
  // the presentation.
  Part& presentationLevelPart(RelType kind, const std::string& name, const std::string& contentType);
  void addedNotesSlide() { ++addedNotes_; }

  // A number of its own for every presentation opened in this process.
  std::uint64_t serial() const { return serial_; }

  // Adds the custom show `id` (one no show of the presentation has) over the
  // given slide relationships of the presentation; a taken name gets " (2)",
  // " (3)", ...
  void addCustomShow(const std::string& name, std::uint64_t id,
                     const std::vector<std::string>& slideRelationshipIds);

  // Embedded fonts, listed by typeface: the styles embedded of one
  // ("regular", "bold", "italic", "boldItalic"; none when it is not listed),
  // and adding faces to it, each style pointing at a font part here
  // ("bold" -> "/ppt/fonts/font3.fntdata"). A typeface not listed yet gets an
  // entry copied from the source's p:embeddedFont `sourceEntry`; a style
  // it has already keeps its face.
  std::vector<std::string> embeddedStyles(const std::string& typeface) const;
  // The p:embeddedFont entry of typeface; empty when it is not listed.
  pugi::xml_node embeddedFontEntry(const std::string& typeface) const;
  void addEmbeddedFaces(const pugi::xml_node& sourceEntry,
                        const std::vector<std::pair<std::string, std::string>>& styleParts);
  // A change made whole or not at all (a paste, a design assignment): while
  // one is open, every change to the presentation can be taken back, and it
  // is taken back unless keep() is called before the Change ends. A Change
  // opened inside another one is part of it.
  class Change {
   public:
    explicit Change(PresentationDocument& document);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;
    void keep() { kept_ = true; }

   private:
    PresentationDocument& document_;
    bool outermost_ = false;
    bool kept_ = false;
  };
  // Records how to take back a change to a part that was there before (run
  // in reverse order when the open Change is taken back); nothing when no
  // Change is open.
  void onRollBack(std::function<void()> undo);

  // Takes slides out of the presentation with everything that only they lead
  // to: their entries in the slide list, the sections and the custom shows,
  // the relationships of other parts to them (with the elements that name
  // those), and every part no longer reached from the package's root. Not a
  // Change: what it removes is not taken back.
  void removeSlides(const std::vector<std::string>& slideParts);

  // Whether the presentation is closed: then every slide handle refuses work.
  bool closed() const { return closed_; }
  void close() { closed_ = true; }
  // Open again, as it was when it was closed (a presentation kept in memory
  // after it was saved and closed, handed out again).
  void reopen() { closed_ = false; }

  // Writes the presentation: the ledger's hook first, then, with `plain`, a
  // show, template or macro-enabled package becomes a plain presentation (no
  // macros). Flushed to the disk with its folder.
  void save(const std::string& path, bool plain);
  // The same in two halves: what a save changes in the presentation itself,
  // and the writing of the file, which may come later (the presentation as it
  // is then is written, without the flush unless asked for).
  void prepareSave(bool plain);
  void write(const std::string& path, bool flushToDisk) { package_->save(path, flushToDisk); }

  // The ledger of the code above the model (null until one is set); the
  // presentation owns it.
  DocumentLedger* ledger() const { return ledger_.get(); }
  void setLedger(std::unique_ptr<DocumentLedger> ledger) { ledger_ = std::move(ledger); }

  // Media parts by content, for storing identical media once.
  std::unordered_multimap<std::uint64_t, std::string>& mediaIndex();

 private:
  void load();
  void validateMaster(Part& master);
  // The child list of p:presentation, made in schema order when missing; its
  // removal is recorded for a rollback then.
  pugi::xml_node ensureList(const char* localName);
  void rollBack();
  void updateDocumentProperties();
  void makePlainPresentation();
  void placeInSection(long slideId, const SectionOrigin& origin);
  void gatherMasterIds(std::unordered_set<std::uint64_t>& taken) const;

  std::shared_ptr<Package> package_;
  Part* presentation_ = nullptr;
  std::string prefix_;  // the presentation namespace prefix of presentation.xml ("p")
  std::vector<SlideEntry> slides_;
  std::unordered_map<std::string, std::size_t> slideIndex_;
  std::int64_t slideWidth_ = 9144000;
  std::int64_t slideHeight_ = 6858000;
  FreeIds slideIds_;
  FreeIds masterIds_;  // shared by masters and layouts
  int addedSlides_ = 0;
  int addedNotes_ = 0;
  bool slidesRemoved_ = false;
  bool closed_ = false;
  std::unordered_multimap<std::uint64_t, std::string> mediaIndex_;
  bool mediaIndexed_ = false;
  std::uint64_t serial_ = 0;
  // The section the last slide from a section went into: its origin and id here.
  std::optional<SectionOrigin> lastOrigin_;
  std::string lastOriginSection_;
  std::string openedFrom_;
  // The sections of this presentation's slides by slide id, worked out on
  // first use and forgotten whenever the sections change.
  mutable std::optional<std::unordered_map<long, SectionOrigin>> sectionIndex_;
  // The ids of the sections, gathered when the first section is added (and
  // again after sections were taken away), so that a new one gets an id of its own.
  std::optional<std::unordered_set<std::string>> sectionIds_;

  // What the open Change takes back (value-initialised: no member
  // initialisers, which an optional member of the enclosing class cannot
  // see yet).
  struct Undo {
    Package::Mark package;
    std::size_t slides;
    std::uint64_t nextSlideId;
    std::uint64_t nextMasterId;
    int addedSlides;
    int addedNotes;
    std::vector<std::function<void()>> steps;
  };
  std::optional<Undo> undo_;
  std::unique_ptr<DocumentLedger> ledger_;
};

}  // namespace deckweld::engine
