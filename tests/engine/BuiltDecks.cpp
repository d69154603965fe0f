// Decks made in code for the engine's cases, each with what a kind of real
// deck brings to a join.
#include "tests/engine/BuiltDecks.h"

namespace deckweld::engine::testing::builtdecks {

namespace db = deckbuilder;

db::DesignSpec nightDesign() {
  db::DesignSpec night;
  night.name = "Night";
  night.colors = {"Night",
                  {0x0B0B1A, 0xF0F0FF, 0x202040, 0xC0C0E0, 0x3060C0, 0xC06030, 0x60A060, 0xE0C040, 0x8050B0,
                   0x40A0A0, 0x80A0FF, 0xB080FF}};
  night.colorMap = db::ColorMap::inverted();
  night.background =
      db::Background::stretchedPicture(db::PictureSpec::drawn(160, 90, db::PictureSpec::Style::Rings));
  return night;
}

// Two designs (one with a picture for its background), a picture shared by two
// slides, a table, a tiled picture background and notes.
db::DeckBuilder picturesInTwoDesigns() {
  db::DeckBuilder deck("Pictures");
  const int night = deck.addDesign(nightDesign());
  const auto shared = db::PictureSpec::drawn(120, 80);
  deck.addSlide(db::SlideSpec().withPicture(shared));
  deck.addSlide(db::SlideSpec().onDesign(night).withLayout(1).withPicture(shared).withTable(
      {{{"Port", "Ships"}, {"North", "12"}}}));
  deck.addSlide(db::SlideSpec()
                    .onDesign(night)
                    .withBackground(db::Background::tiledPicture(
                        db::PictureSpec::drawn(16, 16, db::PictureSpec::Style::Noise)))
                    .withNotes("The third slide's notes"));
  return deck;
}

// Masters and layouts with backgrounds of their own: a gradient, a pattern, a
// picture.
db::DeckBuilder backgroundsOnMasters() {
  db::DesignSpec design;
  design.name = "Backgrounds";
  design.background = db::Background::linearGradient(
      {{0, db::Colour::rgbValue(0x102040)}, {100000, db::Colour::rgbValue(0x3060C0)}}, 45);
  design.layouts[1].background = db::Background::patterned("dkDnDiag", db::Colour::schemeColour("accent2"),
                                                           db::Colour::rgbValue(0xFFFFFF));
  design.layouts[2].background =
      db::Background::stretchedPicture(db::PictureSpec::drawn(96, 54, db::PictureSpec::Style::Stripes));
  db::DeckBuilder deck("Backgrounds");
  deck.setDefaultDesign(design);
  deck.addSlide(db::SlideSpec());
  deck.addSlide(db::SlideSpec().withLayout(1));
  deck.addSlide(db::SlideSpec().withLayout(2));
  return deck;
}

// Links out of the package, jumps to the slide itself and to another slide,
// and review comments by two authors.
db::DeckBuilder linksAndComments() {
  db::DeckBuilder deck("Links");
  deck.addSlide(db::SlideSpec()
                    .withLink("The harbour", "https://example.com/harbour?ships=12&berths=3")
                    .withJumpTo(1, "Again")
                    .withJumpTo(2, "Onwards")
                    .withComment("Ann Author", "Check the figures")
                    .withComment("Bob Builder", "Agreed"));
  deck.addSlide(db::SlideSpec()
                    .withLink("A file", "file:///srv/decks/other%20deck.pptx")
                    .withComment("Bob Builder", "Second thoughts"));
  return deck;
}

db::DeckBuilder withVideo() {
  db::DeckBuilder deck("Video");
  deck.addSlide(db::SlideSpec().withMedia(db::MediaSpec::video()));
  deck.addSlide(
      db::SlideSpec().withLayout(1).withMedia(db::MediaSpec::video()).withNotes("Same video again"));
  return deck;
}

db::DeckBuilder withSound() {
  db::DeckBuilder deck("Sound");
  deck.addSlide(db::SlideSpec().withMedia(db::MediaSpec::audio()));
  return deck;
}

db::DeckBuilder withChart() {
  db::DeckBuilder deck("Chart");
  deck.addSlide(db::SlideSpec().withLayout(1).withChart());
  deck.addSlide(db::SlideSpec().withLayout(1).withChart({"Costs", {"Q1", "Q2"}, {3, 4}}).withNotes("Costs"));
  return deck;
}

db::DeckBuilder noSlides() { return db::DeckBuilder("Empty"); }

db::DeckBuilder withNotesOfItsOwn() {
  db::DeckBuilder deck("Notes");
  db::DesignSpec design;
  design.name = "Paper";
  design.colors.colors[4] = 0x208040;
  deck.setDefaultDesign(design);
  deck.addSlide(db::SlideSpec().withNotes("The target's own notes"));
  return deck;
}

db::DeckBuilder ofKind(const char* name, db::DeckKind kind) {
  db::DeckBuilder deck(name);
  deck.setKind(kind);
  deck.addSlide(db::SlideSpec());
  deck.addSlide(db::SlideSpec().withLayout(1).withPicture(db::PictureSpec::drawn(40, 40)));
  return deck;
}

db::DeckBuilder strictDeck() {
  db::DeckBuilder deck = picturesInTwoDesigns();
  deck.setStrict(true);
  return deck;
}

db::DeckBuilder macroDeck() { return ofKind("Macros", db::DeckKind::MacroPresentation); }
db::DeckBuilder showDeck() { return ofKind("Show", db::DeckKind::Show); }
db::DeckBuilder templateDeck() { return ofKind("Template", db::DeckKind::Template); }

// A comment author of its own, whose id the pasted slides' authors also use.
db::DeckBuilder commentedTarget() {
  db::DeckBuilder deck("Reviewed");
  deck.addSlide(db::SlideSpec().withComment("Cleo Checker", "The target's own comment"));
  return deck;
}

}  // namespace deckweld::engine::testing::builtdecks
