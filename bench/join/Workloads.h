// The benchmark workloads: deterministic decks with their own master, layouts
// and theme colours, a picture per deck, an own background on some slides and
// titles that name deck and slide.
#pragma once

#include <string>
#include <vector>

namespace deckweld::bench {

struct Workload {
  std::string name;
  int decks;
  int slidesPerDeck;
  int picturesPerDeck;  // distinct pictures in each deck
  int pictureSide;      // pixels; noise pictures barely compress
  // When not 0: each picture is this many bytes of noise stored as they are
  // (never decoded), in place of a drawn one.
  std::size_t pictureBytes = 0;
};

// W1 10 x 20 (about 2.6 MB), W2 50 x 10 (about 12 MB), W3 4 x 250 with many
// pictures (about 50 MB); W4 10 x 5 and W5 40 x 5, the same 180 MB of
// incompressible pictures over few or many decks (18 MB or 4.6 MB each).
std::vector<Workload> standardWorkloads();

// Writes the workload's decks into folder; returns their paths in join order.
std::vector<std::string> writeWorkload(const Workload& workload, const std::string& folder);

// One deck of `slides` slides with a title each and nothing else.
std::string writeTinySlidesDeck(const std::string& folder, int slides);

// One deck whose pictures add up to about megabytes MB (raw bytes that are
// never decoded), for the memory case.
std::string writeHeavyDeck(const std::string& folder, int megabytes);

// Eight slides of nearly 16 MB of text each ("LargeSlides.pptx"), and a
// two-slide deck of another slide size and text size ("OtherSize.pptx"), in
// front of which every large slide is changed as it is pasted. Returns both
// paths, the large deck first.
std::vector<std::string> writeLargeSlidesDecks(const std::string& folder);

}  // namespace deckweld::bench
