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
};

// W1 10 x 20 (about 2.6 MB), W2 50 x 10 (about 12 MB), W3 4 x 250 with many
// pictures (about 50 MB).
std::vector<Workload> standardWorkloads();

// Writes the workload's decks into folder; returns their paths in join order.
std::vector<std::string> writeWorkload(const Workload& workload, const std::string& folder);

// One deck whose pictures add up to about megabytes MB (raw bytes that are
// never decoded), for the memory case.
std::string writeHeavyDeck(const std::string& folder, int megabytes);

}  // namespace deckweld::bench
