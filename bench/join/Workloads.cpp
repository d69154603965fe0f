/*
 * Builds the join benchmark's decks with the deck builder and saves each into the given folder,
 * returning the paths. writeWorkload turns one workload into decks with a tinted colour scheme per
 * deck, backgrounds on some slides and pictures spread evenly over slides. Separate writers make
 * one deck of many empty slides, a deck of 8 slides of nearly 16 MiB beside a deck of another
 * slide size, and a deck of 10 MiB pictures.
 */
#include "Workloads.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::bench {

using namespace deckbuilder;

// W4 carries 18 MiB per picture in 10 decks. W5 carries (46 << 20) / 10 = 4823449 bytes in 40
// decks, which is close to the same picture bytes overall, spread over four times the files.
std::vector<Workload> standardWorkloads() {
  return {{"W1", 10, 20, 1, 420},
          {"W2", 50, 10, 1, 400},
          {"W3", 4, 250, 50, 380},
          {"W4", 10, 5, 1, 640, 18u << 20},
          {"W5", 40, 5, 1, 640, (46u << 20) / 10}};
}

namespace {

ColorScheme schemeFor(int deck) {
  ColorScheme scheme;
  scheme.name = "Scheme " + std::to_string(deck);
  // The product is masked to 24 bits. For example, deck 1 gives tint 0x1F3A5B, which is XORed into
  // colours 4 to 9; colours 0 to 3 stay as the default scheme has them.
  const std::uint32_t tint = static_cast<std::uint32_t>(deck * 0x1F3A5B) & 0xFFFFFF;
  for (std::size_t i = 4; i < 10; ++i) scheme.colors[i] = (scheme.colors[i] ^ tint) & 0xFFFFFF;
  return scheme;
}

Background ownBackground(int slide) {
  // Slides 1, 5, 9 and so on get a solid fill, slides 3, 7 and so on a pattern, and even slides no
  // background of their own.
  switch (slide % 4) {
    case 1:
      return Background::solid(Colour::rgbValue(0xF2E8D5));
    case 3:
      return Background::patterned("dkDnDiag", Colour::schemeColour("accent1"), Colour::rgbValue(0xFFFFFF));
    default:
      return Background::none();
  }
}

// Bytes that no compressor shrinks, the same for the same seed.
std::string noise(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  // The shifts 13, 7 and 17 make a 64-bit xorshift. OR-ing in 1 keeps the state nonzero, since a
  // zero state would stay zero and give only zero bytes.
  std::uint64_t state = seed | 1;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state);
  }
  return bytes;
}

}  // namespace

std::vector<std::string> writeWorkload(const Workload& workload, const std::string& folder) {
  std::vector<std::string> paths;
  for (int d = 1; d <= workload.decks; ++d) {
    const std::string name = workload.name + "-deck" + std::to_string(d);
    DeckBuilder deck(name);
    DesignSpec design;
    design.name = name + " Theme";
    design.colors = schemeFor(d);
    deck.setDefaultDesign(design);
    for (int s = 1; s <= workload.slidesPerDeck; ++s) {
      SlideSpec slide;
      slide.layout = s == 1 ? 0 : 1;
      slide.background = ownBackground(s);
      // The deck's pictures are spread over its slides, one slide each.
      const int every = std::max(1, workload.slidesPerDeck / workload.picturesPerDeck);
      if ((s - 1) % every == 0 && (s - 1) / every < workload.picturesPerDeck) {
        PictureSpec picture;
        picture.width = workload.pictureSide;
        picture.height = workload.pictureSide * 3 / 4;
        picture.style = PictureSpec::Style::Noise;
        picture.first = static_cast<std::uint32_t>(d * 7919 + s) & 0xFFFFFF;
        picture.second = static_cast<std::uint32_t>(s * 104729 + d) & 0xFFFFFF;
        // A nonzero byte size replaces the drawn noise with that many xorshift bytes, seeded by
        // deck and slide so every picture differs.
        if (workload.pictureBytes > 0) {
          picture.bytes =
              noise(workload.pictureBytes, static_cast<std::uint64_t>(d) * 0x9E3779B97F4A7C15ULL + s);
        }
        slide.picture = picture;
      }
      deck.addSlide(slide);
    }
    const std::string path = folder + "/" + name + ".pptx";
    deck.save(path);
    paths.push_back(path);
  }
  return paths;
}

std::string writeTinySlidesDeck(const std::string& folder, int slides) {
  const std::string name = "tiny" + std::to_string(slides);
  DeckBuilder deck(name);
  for (int s = 1; s <= slides; ++s) deck.addSlide(SlideSpec().withLayout(1));
  const std::string path = folder + "/" + name + ".pptx";
  deck.save(path);
  return path;
}

std::vector<std::string> writeLargeSlidesDecks(const std::string& folder) {
  constexpr int kSlides = 8;
  // 16 MiB less 64 KiB, which is 16711680 bytes per slide part.
  constexpr std::size_t kSlideBytes = (16u << 20) - (64u << 10);
  DeckBuilder large("Large");
  for (int s = 0; s < kSlides; ++s) large.addSlide(SlideSpec());
  auto parts = large.parts();
  const std::string run = "<a:r><a:rPr lang=\"en-US\"/><a:t>word </a:t></a:r>";
  for (auto& part : parts) {
    // Only slide parts are grown. Copies of the run are inserted just after the first closing run
    // tag, which is 6 characters long, until the part would reach kSlideBytes. A slide with no run
    // stays as built.
    if (part.name.rfind("ppt/slides/slide", 0) != 0) continue;
    const std::size_t end = part.bytes.find("</a:r>");
    if (end == std::string::npos) continue;
    std::string runs;
    runs.reserve(kSlideBytes);
    while (part.bytes.size() + runs.size() + run.size() < kSlideBytes) runs += run;
    part.bytes.insert(end + 6, runs);
  }
  const std::string largePath = folder + "/LargeSlides.pptx";
  // The edited parts are zipped directly, not saved through the builder, because the builder does
  // not hold the grown text.
  std::ofstream(largePath, std::ios::binary) << zipParts(parts);
  DeckBuilder other("OtherSize");
  // Two slides of the standard size with text size 2000 give the join a second deck that differs
  // from the large one.
  other.setSlideSize(SlideSize::standard());
  other.setDefaultTextSize(2000);
  for (int s = 0; s < 2; ++s) other.addSlide(SlideSpec());
  const std::string otherPath = folder + "/OtherSize.pptx";
  other.save(otherPath);
  return {largePath, otherPath};
}

std::string writeHeavyDeck(const std::string& folder, int megabytes) {
  DeckBuilder deck("Heavy");
  constexpr int kPictureMegabytes = 10;
  // One state runs across all pictures, so each 10 MiB picture differs. For example, 300 megabytes
  // gives 30 slides, and a remainder under 10 adds none.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < megabytes / kPictureMegabytes; ++i) {
    PictureSpec picture;
    picture.extension = "png";
    picture.bytes.resize(static_cast<std::size_t>(kPictureMegabytes) << 20);
    for (auto& byte : picture.bytes) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<char>(state);
    }
    SlideSpec slide;
    slide.picture = picture;
    deck.addSlide(slide);
  }
  const std::string path = folder + "/heavy.pptx";
  deck.save(path);
  return path;
}

}  // namespace deckweld::bench
