// deckweld-make-samples <folder>: writes the sample presentations that come with
// the program. Each deck has its own design and colour scheme, and between
// them they show what a join keeps: gradient, pattern, picture and texture
// backgrounds, theme backgrounds, charts, tables, pictures and speaker notes.
// All are widescreen, so that joined they keep their proportions.
#include <QDir>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld::deckbuilder;

namespace {

// Short forms for the two kinds of colour the decks use. rgb is a fixed value, with alpha 100000
// unless another is given. scheme names a colour of the design's scheme, such as bg1 or accent2,
// and so follows whatever scheme the design carries.
Colour rgb(std::uint32_t value, int alpha = 100000) { return Colour::rgbValue(value, alpha); }
Colour scheme(const char* name) { return Colour::schemeColour(name); }

// Every deck except the plain one starts from this helper: a name, a twelve-colour scheme, a
// heading font, a body font and the same three layouts. The caller then adds a background and, for
// Night Sky, a colour map.
DesignSpec design(const char* name, ColorScheme colors, const char* major, const char* minor) {
  DesignSpec d;
  d.name = name;
  d.colors = std::move(colors);
  d.majorFont = major;
  d.minorFont = minor;
  d.layouts = {
      {"title", "Title Slide", {}}, {"obj", "Title and Content", {}}, {"titleOnly", "Title Only", {}}};
  return d;
}

DeckBuilder harbourLights() {
  DeckBuilder deck("Harbour Lights");
  DesignSpec d = design("Harbour",
                        {"Harbour",
                         {0x10202F, 0xFFFFFF, 0x1B3A57, 0xE3EEF5, 0x1F8A9E, 0xF2A541, 0x4C6A88, 0x9CC5A1,
                          0xD1495B, 0x5E548E, 0x1F6FB2, 0x7A4F9E}},
                        "Georgia", "Verdana");
  // The master's gradient is built from the scheme colours bg1 and bg2, so it follows the Harbour
  // scheme.
  d.background = Background::linearGradient({{0, scheme("bg1")}, {100000, scheme("bg2")}}, 90);
  deck.setDefaultDesign(d);
  deck.addSlide(SlideSpec()
                    .withTitle("Harbour Lights")
                    .withBody("A sample presentation for Deckweld")
                    .withNotes("Welcome. This deck uses the Harbour design: a soft gradient on its master."));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("A gradient of its own")
          .withBody("This slide paints its own linear gradient,\nfrom deep sea blue to teal.\n"
                    "The joined presentation keeps it.")
          .withBackground(Background::linearGradient({{0, rgb(0x0B2545)}, {100000, rgb(0x1F8A9E)}}, 45))
          .withColorMap(ColorMap::inverted())
          .withNotes("The colour mapping is swapped on this slide so that its text is light."));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("Ships in port")
          .withBody("A chart keeps its data:\nthe workbook travels with it.")
          .withChart({"Ships", {"North Quay", "South Quay", "Ferry Pier", "Marina"}, {14, 9, 6, 21}})
          .withNotes("Charts are copied with their embedded workbook."));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("Pictures come along")
          .withBody("Pictures on a slide are part of the slide.")
          .withPicture(
              PictureSpec::drawn(480, 320, PictureSpec::Style::Rings).withColours(0x1F8A9E, 0xF2A541)));
  return deck;
}

DeckBuilder meadowReport() {
  DeckBuilder deck("Meadow Report");
  DesignSpec d = design("Meadow",
                        {"Meadow",
                         {0x1E2B1A, 0xFBFDF7, 0x33502A, 0xE8F1DF, 0x5B9A3C, 0xC9A227, 0x8AB17D, 0x2A7F62,
                          0xE76F51, 0x6D597A, 0x2E86AB, 0x7B5E7B}},
                        "Palatino Linotype", "Calibri");
  // Meadow's master is a plain fill of its scheme's bg1; the patterned slide and the path-gradient
  // slide set backgrounds of their own.
  d.background = Background::solid(scheme("bg1"));
  deck.setDefaultDesign(d);
  deck.addSlide(SlideSpec().withTitle("Meadow Report").withBody("Spring survey of the upper fields"));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("A patterned background")
          .withBody("Small checks in two greens.\nA pattern keeps its foreground and background colours.")
          .withBackground(Background::patterned("smCheck", rgb(0xDCEBD2), rgb(0xF6FAF2)))
          .withNotes("Pattern fills are one of the background kinds the join restores."));
  deck.addSlide(SlideSpec()
                    .withLayout(1)
                    .withTitle("What grew where")
                    .withBody("Tables stay tables.")
                    .withTable({{{"Field", "Crop", "Yield"},
                                 {"Upper", "Barley", "6.1 t"},
                                 {"Long Acre", "Clover", "4.8 t"},
                                 {"Brook", "Oats", "5.2 t"}}})
                    .withNotes("The table uses the presentation's default table style."));
  deck.addSlide(SlideSpec()
                    .withLayout(1)
                    .withTitle("Sunlight from the centre")
                    .withBody("A path gradient spreads from the middle of the slide.")
                    .withBackground(Background::pathGradient({{0, rgb(0xFFF8D6)}, {100000, rgb(0x9CC98A)}})));
  return deck;
}

DeckBuilder studioTextures() {
  DeckBuilder deck("Studio Textures");
  DesignSpec d = design("Studio",
                        {"Studio",
                         {0x2B1D16, 0xFFFAF5, 0x6B3E26, 0xF3E4D7, 0xC8553D, 0x588B8B, 0xF28F3B, 0x93748A,
                          0xFFD5C2, 0x2D3047, 0xB5542D, 0x7D5BA6}},
                        "Trebuchet MS", "Segoe UI");
  // Studio's master takes its background from the theme by index, paired with the scheme colour
  // bg2, instead of a fill of its own; slide 3 uses another index paired with accent2.
  d.background = Background::themeReference(1002, scheme("bg2"));
  deck.setDefaultDesign(d);
  deck.addSlide(
      SlideSpec()
          .withTitle("Studio Textures")
          .withBody("Tiled textures and pictures behind the slides")
          .withBackground(Background::tiledPicture(
              PictureSpec::drawn(48, 48, PictureSpec::Style::Checker).withColours(0xF1D9C4, 0xFFF6EE)))
          .withNotes("The title slide is tiled with a small texture."));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("A picture fills the slide")
          .withBody("The picture is stretched to the slide's size.")
          .withBackground(Background::stretchedPicture(
              PictureSpec::drawn(640, 360, PictureSpec::Style::Stripes).withColours(0xFBEDE2, 0xF3DCCB))));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("A background from the theme")
          .withBody("This slide takes the theme's third background style\nin the design's second accent.")
          .withBackground(Background::themeReference(1003, scheme("accent2")))
          .withColorMap(ColorMap::inverted()));
  deck.addSlide(SlideSpec()
                    .withLayout(2)
                    .withTitle("A colour of its own")
                    .withBody("A plain solid background, set on this slide alone.")
                    .withBackground(Background::solid(rgb(0xFFD5C2)))
                    .withNotes("Solid backgrounds keep their exact colour."));
  return deck;
}

DeckBuilder nightSky() {
  DeckBuilder deck("Night Sky");
  DesignSpec d = design("Night",
                        {"Night Sky",
                         {0x0B0B1A, 0xF0F0FF, 0x1C2541, 0xC9D6EA, 0xFFD166, 0x5BC0BE, 0xEF476F, 0x70C1B3,
                          0x8E7DBE, 0xB2DBBF, 0x7FB7FF, 0xC3A6FF}},
                        "Century Gothic", "Century Gothic");
  // A dark design: text light on dark backgrounds.
  d.colorMap = ColorMap::inverted();
  // Night Sky inverts the colour map on the design itself, whereas Harbour and Studio invert it on
  // single slides; its master gradient uses fixed dark values rather than scheme names.
  d.background = Background::linearGradient({{0, rgb(0x0B0B1A)}, {100000, rgb(0x1C2541)}}, 90);
  deck.setDefaultDesign(d);
  deck.addSlide(SlideSpec()
                    .withTitle("Night Sky")
                    .withBody("A dark design beside light ones")
                    .withNotes("This design maps its background to the dark colours of its scheme."));
  deck.addSlide(SlideSpec()
                    .withLayout(1)
                    .withTitle("Stars counted")
                    .withBody("Clear nights each month")
                    .withChart({"Clear nights", {"Jan", "Feb", "Mar", "Apr", "May"}, {7, 9, 12, 10, 15}}));
  deck.addSlide(
      SlideSpec()
          .withLayout(1)
          .withTitle("The full moon")
          .withBody("A picture on a dark slide.")
          .withPicture(
              PictureSpec::drawn(360, 360, PictureSpec::Style::Rings).withColours(0xFFD166, 0x1C2541))
          .withNotes("Joined, this slide keeps its dark design and colour scheme."));
  return deck;
}

DeckBuilder quarterlyReview() {
  DeckBuilder deck("Quarterly Review");
  // The plain deck builds its DesignSpec by hand and gives no scheme, fonts or background, so
  // those stay as DesignSpec leaves them. Its layouts use Section Header where the other decks
  // have Title Only.
  DesignSpec d;
  d.name = "Plain";
  d.layouts = {
      {"title", "Title Slide", {}}, {"obj", "Title and Content", {}}, {"secHead", "Section Header", {}}};
  deck.setDefaultDesign(d);
  deck.addSlide(SlideSpec()
                    .withTitle("Quarterly Review")
                    .withBody("The plain design, for contrast")
                    .withNotes("A deck in a plain white design."));
  deck.addSlide(SlideSpec()
                    .withLayout(1)
                    .withTitle("Figures")
                    .withBody("Orders and returns by quarter.")
                    .withTable({{{"Quarter", "Orders", "Returns"},
                                 {"Q1", "1,240", "31"},
                                 {"Q2", "1,385", "27"},
                                 {"Q3", "1,502", "35"}}})
                    .withNotes("Speaker notes stay with their slide."));
  // No background is set on this slide, so it shows the master's, as its body text says.
  deck.addSlide(SlideSpec()
                    .withLayout(2)
                    .withTitle("Next steps")
                    .withBody("This slide follows its master's background."));
  return deck;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is required; a wrong count exits with code 2, kept
  // apart from code 1, which means a failed save.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // mkpath creates the folder and any missing parent folders, and it also succeeds when the folder
  // already exists.
  QDir().mkpath(QString::fromStdString(folder));
  // All five decks are built before the first file is written, and outside the try below.
  const std::vector<DeckBuilder> decks = {harbourLights(), meadowReport(), studioTextures(), nightSky(),
                                          quarterlyReview()};
  try {
    // Each deck is saved under its own name, for example "Harbour Lights.pptx". The first save
    // that throws ends the loop, so earlier files stay written and later ones are never written.
    for (const DeckBuilder& deck : decks) deck.save(folder + "/" + deck.deckName() + ".pptx");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot write the sample presentations: %s\n", e.what());
    return 1;
  }
  return 0;
}
