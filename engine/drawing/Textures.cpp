/*
 * Draws the numbered preset textures procedurally and matches embedded images back to them.
 * shaderFor maps a number to a function of tile coordinates built from hashed value noise, and
 * each function wraps at the tile edge. makeTexture samples that function once per pixel into a
 * kSize-square image and encodes it as PNG. texture() caches each result the first time it is
 * asked for. The public functions check the number before using that cache, and presetTextureOf
 * compares an image with every cached texture, first by bytes and then by pixels.
 */
#include "engine/drawing/Textures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>

#include "platform/Failure.h"

namespace deckweld::drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = kPresetTextureSize;

// Indexed by number - 1, in the same order as the cases of shaderFor.
constexpr std::string_view kNames[kPresetTextureCount] = {"papyrus",
                                                          "canvas",
                                                          "denim",
                                                          "woven mat",
                                                          "water droplets",
                                                          "paper bag",
                                                          "fish fossil",
                                                          "sand",
                                                          "green marble",
                                                          "white marble",
                                                          "brown marble",
                                                          "granite",
                                                          "newsprint",
                                                          "recycled paper",
                                                          "parchment",
                                                          "stationery",
                                                          "blue tissue paper",
                                                          "pink tissue paper",
                                                          "purple mesh",
                                                          "bouquet",
                                                          "cork",
                                                          "walnut",
                                                          "oak",
                                                          "medium wood"};

// Channels on the 0..255 scale as doubles; they are clamped only when makeTexture turns them into
// pixels.
struct Color3 {
  double r, g, b;
};

// Splits 0xRRGGBB into its three channels, e.g. 0x808080 gives {128, 128, 128}.
Color3 hex(std::uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF)};
}

// Clamping t lets shaders pass weighted sums that stray outside [0, 1]: a negative sum gives `a`,
// and a sum above 1 gives `b`.
Color3 mix(const Color3& a, const Color3& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small integer hash: the same lattice values on every platform.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  // All arithmetic is on uint32_t, so the multiplications wrap modulo 2^32 instead of overflowing.
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Wraps both coordinates into [0, period) before hashing, so the lattice repeats: with period 4, x
// = -1 reads cell 3 and x = 4 reads cell 0. The low 24 bits are scaled to [0, 1].
double lattice(int x, int y, int period, std::uint32_t seed) {
  const auto wx = static_cast<std::uint32_t>(((x % period) + period) % period);
  const auto wy = static_cast<std::uint32_t>(((y % period) + period) % period);
  return static_cast<double>(hash(wx, wy, seed) & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

// Smoothstep, 3t² - 2t³, has zero slope at 0 and 1, so neighbouring cells join without visible
// creases.
double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise on a lattice of `period` cells across the tile, so that it
// repeats seamlessly at the tile's edges. u, v in [0, 1).
double noise(double u, double v, int period, std::uint32_t seed) {
  const double x = u * period;
  const double y = v * period;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = smooth(x - x0);
  const double fy = smooth(y - y0);
  const double a = lattice(x0, y0, period, seed);
  const double b = lattice(x0 + 1, y0, period, seed);
  const double c = lattice(x0, y0 + 1, period, seed);
  const double d = lattice(x0 + 1, y0 + 1, period, seed);
  // Interpolates along x on the top and bottom rows of the cell, then blends the two rows along y
  // with fy.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Each octave doubles the lattice period and halves the amplitude, with its own seed. The period
// stays a whole number of cells, so every octave still tiles. Dividing by the summed amplitudes
// keeps the result in [0, 1]; for 3 octaves that sum is 0.5 + 0.25 + 0.125 = 0.875.
double fbm(double u, double v, int period, int octaves, std::uint32_t seed) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += noise(u, v, period << i, seed + static_cast<std::uint32_t>(i) * 101u) * amplitude;
    total += amplitude;
    amplitude *= 0.5;
  }
  return sum / total;
}

// Anisotropic noise for fibres: fine along one axis, coarse along the other.
double fibres(double u, double v, int periodU, int periodV, std::uint32_t seed) {
  const double x = u * periodU;
  const double y = v * periodV;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = smooth(x - x0);
  const double fy = smooth(y - y0);
  auto at = [&](int i, int j) {
    const auto wi = static_cast<std::uint32_t>(((i % periodU) + periodU) % periodU);
    const auto wj = static_cast<std::uint32_t>(((j % periodV) + periodV) % periodV);
    return static_cast<double>(hash(wi, wj, seed) & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
  };
  // The same bilinear blend as noise(), except that the two axes wrap with their own periods.
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Fractional part that stays in [0, 1) for negative input as well: -0.25 gives 0.75.
double frac(double v) { return v - std::floor(v); }

// Distance on the torus of the tile, in tile units.
double wrappedDistance(double u, double v, double cu, double cv) {
  double du = std::fabs(u - cu);
  double dv = std::fabs(v - cv);
  // Because the tile repeats, u = 0.05 and u = 0.95 are 0.1 apart, not 0.9.
  du = std::min(du, 1 - du);
  dv = std::min(dv, 1 - dv);
  return std::sqrt(du * du + dv * dv);
}

using Shader = std::function<Color3(double u, double v)>;

// Sine bands run diagonally with whole frequencies (2 in u, 1 in v), so they tile, and turbulence
// bends their phase. Raising (1 - wave) to the sixth power keeps the vein colour only where the
// wave is near zero, which gives thin veins.
Shader marble(std::uint32_t light, std::uint32_t vein, std::uint32_t seed) {
  return [=](double u, double v) {
    const double turbulence = fbm(u, v, 4, 5, seed);
    const double wave = 0.5 + 0.5 * std::sin(2 * kPi * (u * 2 + v * 1) + turbulence * 9.0);
    const double veins = std::pow(1 - wave, 6.0);
    Color3 base = mix(hex(light), mix(hex(light), hex(vein), 0.35), fbm(u, v, 8, 3, seed + 7));
    return mix(base, hex(vein), veins);
  };
}

// Rings come from frac(u * rings + warp). A whole `rings` lets the pattern meet itself at the tile
// edge. The cubed cosine darkens the middle of each ring, and grain adds 20% of fine fibre.
Shader wood(std::uint32_t light, std::uint32_t dark, int rings, std::uint32_t seed) {
  return [=](double u, double v) {
    const double warp = fbm(u, v, 2, 4, seed) * 2.0 + fibres(u, v, 2, 32, seed + 3) * 0.15;
    const double ring = frac(u * rings + warp);
    const double grain = fibres(u, v, 4, 64, seed + 5);
    const double shade = std::pow(0.5 + 0.5 * std::cos(ring * 2 * kPi), 3.0) * 0.8 + grain * 0.2;
    return mix(hex(light), hex(dark), shade);
  };
}

// Two crossed fibre layers are averaged. Subtracting 0.5 centres their effect, so fibres push the
// tone toward either colour; mix clamps whatever the sum gives.
Shader paper(std::uint32_t base, std::uint32_t blotch, double fibreAmount, std::uint32_t seed) {
  return [=](double u, double v) {
    const double cloud = fbm(u, v, 4, 5, seed);
    const double fibre = fibres(u, v, 64, 8, seed + 1) * 0.5 + fibres(u, v, 8, 64, seed + 2) * 0.5;
    return mix(hex(base), hex(blotch), cloud * 0.8 + (fibre - 0.5) * fibreAmount);
  };
}

// A larger density lowers the first threshold and raises the second, so more pixels take each
// speck colour.
Shader speckled(std::uint32_t base, std::uint32_t speck1, std::uint32_t speck2, double density,
                std::uint32_t seed) {
  return [=](double u, double v) {
    Color3 c = mix(hex(base), hex(speck1), fbm(u, v, 8, 3, seed) * 0.5);
    const double n1 = noise(u, v, 64, seed + 11);
    const double n2 = noise(u, v, 32, seed + 13);
    if (n1 > 1 - density) c = mix(c, hex(speck1), 0.8);
    if (n2 < density * 0.8) c = mix(c, hex(speck2), 0.7);
    return c;
  };
}

// Cases 1 to 24 follow kNames. Any other number draws flat grey. Every frequency below is a whole
// number per tile, so each pattern repeats at its edges.
Shader shaderFor(int number) {
  switch (number) {
    case 1:  // papyrus: crossing reed fibres
      return [](double u, double v) {
        const double across = fibres(u, v, 4, 64, 1);
        const double down = fibres(u, v, 64, 4, 2);
        return mix(hex(0xEBDDB0), hex(0xB89E62),
                   (across * 0.55 + down * 0.45) * 0.9 + fbm(u, v, 4, 3, 3) * 0.2 - 0.15);
      };
    case 2:  // canvas: a fine plain weave
      return [](double u, double v) {
        const double warp = 0.5 + 0.5 * std::sin(2 * kPi * u * 32);
        const double weft = 0.5 + 0.5 * std::sin(2 * kPi * v * 32);
        // A 32-by-32 checkerboard picks warp or weft in each cell, which imitates threads passing
        // over and under.
        const double over = ((static_cast<int>(u * 32) + static_cast<int>(v * 32)) & 1) ? warp : weft;
        return mix(hex(0xE9E1CF), hex(0xB7A98A), over * 0.6 + fbm(u, v, 8, 3, 4) * 0.4);
      };
    case 3:  // denim: a diagonal twill in indigo
      return [](double u, double v) {
        const double twill = 0.5 + 0.5 * std::sin(2 * kPi * (u * 32 + v * 32));
        const double slub = fibres(u, v, 64, 8, 5);
        return mix(hex(0x5C7AA6), hex(0x1E3558), twill * 0.6 + slub * 0.4);
      };
    case 4:  // woven mat: a basket weave of straw strips
      return [](double u, double v) {
        const int cu = static_cast<int>(u * 8);
        const int cv = static_cast<int>(v * 8);
        const bool horizontal = ((cu + cv) & 1) == 0;
        // Strips alternate direction cell by cell across 8 by 8 cells, and each cell holds 3
        // strips (8 * 3).
        const double along = horizontal ? frac(v * 8 * 3) : frac(u * 8 * 3);
        const double edge = std::pow(std::sin(kPi * along), 0.6);
        const double grain = horizontal ? fibres(u, v, 4, 128, 6) : fibres(u, v, 128, 4, 6);
        return mix(hex(0x8A6A3A), hex(0xE3C98E), edge * 0.8 + grain * 0.2);
      };
    case 5:  // water droplets: beads on a grey-blue pane
      return [](double u, double v) {
        Color3 c = mix(hex(0x8FA7B8), hex(0xC9D6DE), fbm(u, v, 4, 4, 7));
        // Centres and radii come from hash with the fixed seed 8, so all 14 droplets land in the
        // same places on every call. Radii run from 0.03 to just under 0.09 of the tile.
        for (std::uint32_t i = 0; i < 14; ++i) {
          const double cu = static_cast<double>(hash(i, 1, 8) % 1000) / 1000.0;
          const double cv = static_cast<double>(hash(i, 2, 8) % 1000) / 1000.0;
          const double r = 0.03 + static_cast<double>(hash(i, 3, 8) % 1000) / 1000.0 * 0.06;
          const double d = wrappedDistance(u, v, cu, cv) / r;
          if (d < 1) {
            const double rim = std::pow(d, 4.0);
            // rim = d^4 keeps each bead's centre light and darkens it sharply near the edge. The
            // outer mix keeps 85% of the bead over the pane.
            c = mix(mix(hex(0xE8F0F5), hex(0x5D7A8E), rim), c, 0.15);
          }
        }
        return c;
      };
    case 6:
      return paper(0xC9A46E, 0x8C6A3E, 0.3, 9);  // paper bag
    case 7:                                      // fish fossil: layered stone with faint curved ribs
      return [](double u, double v) {
        const double stone = fbm(u, v, 4, 5, 10);
        const double ribs = 0.5 + 0.5 * std::sin(2 * kPi * (u * 6 + std::sin(2 * kPi * v) * 0.3));
        return mix(hex(0xD8CDB8), hex(0x8E8270), stone * 0.75 + ribs * 0.25);
      };
    case 8:
      return speckled(0xE2CD9C, 0xB99A62, 0x7D6A48, 0.12, 11);  // sand
    case 9:
      return marble(0x6FA37E, 0x1F4A2D, 12);  // green marble
    case 10:
      return marble(0xF1F0EC, 0x9A9A9E, 13);  // white marble
    case 11:
      return marble(0xB68B62, 0x4A2E1A, 14);  // brown marble
    case 12:
      return speckled(0x9C9A98, 0x3A3A3C, 0xE6E3DF, 0.22, 15);  // granite
    case 13:
      return paper(0xE6E4DD, 0xB9B6AE, 0.35, 16);  // newsprint
    case 14:
      return speckled(0xEDE8DC, 0x9C9585, 0x6E5F48, 0.06, 17);  // recycled paper
    case 15:
      return paper(0xF2E2B6, 0xC8A765, 0.15, 18);  // parchment
    case 16:
      return paper(0xF7F5EE, 0xDAD6CA, 0.4, 19);  // stationery
    case 17:
      return paper(0xC8DDF2, 0x7FA6D0, 0.25, 20);  // blue tissue paper
    case 18:
      return paper(0xF6D3DD, 0xD98AA3, 0.25, 21);  // pink tissue paper
    case 19:                                       // purple mesh: a net of purple threads
      return [](double u, double v) {
        const double a = std::fabs(std::sin(kPi * (u * 8 + v * 8)));
        const double b = std::fabs(std::sin(kPi * (u * 8 - v * 8)));
        const double thread = std::pow(1 - std::min(a, b), 4.0);
        return mix(hex(0x3B1F4E), hex(0xB58ACF), thread * 0.85 + fbm(u, v, 8, 2, 22) * 0.15);
      };
    case 20:  // bouquet: soft pastel blossoms
      return [](double u, double v) {
        Color3 c = mix(hex(0xF3EEDC), hex(0xDCE8C8), fbm(u, v, 4, 3, 23));
        static const std::uint32_t kPetals[] = {0xE79AB2, 0xF2C46D, 0xB79CD9, 0xE8746F};
        for (std::uint32_t i = 0; i < 10; ++i) {
          const double cu = static_cast<double>(hash(i, 1, 24) % 1000) / 1000.0;
          const double cv = static_cast<double>(hash(i, 2, 24) % 1000) / 1000.0;
          const double r = 0.05 + static_cast<double>(hash(i, 3, 24) % 1000) / 1000.0 * 0.05;
          double du = u - cu, dv = v - cv;
          // Rounding brings each offset into [-0.5, 0.5], so a blossom crossing one edge continues
          // on the opposite edge.
          du -= std::round(du);
          dv -= std::round(dv);
          const double angle = std::atan2(dv, du);
          // cos(5 * angle) gives five lobes whose radius swings between 0.4r and r. Later blossoms
          // paint over earlier ones, and the inner quarter of r takes the pale centre colour.
          const double petal = r * (0.7 + 0.3 * std::cos(5 * angle));
          const double d = std::sqrt(du * du + dv * dv);
          if (d < petal) c = mix(hex(kPetals[i % 4]), hex(0xFFF2A8), d < r * 0.25 ? 1.0 : 0.0);
        }
        return c;
      };
    case 21:
      return speckled(0xB98A57, 0x6B4725, 0xE0C08E, 0.25, 25);  // cork
    case 22:
      return wood(0x7A4E2D, 0x3A2112, 6, 26);  // walnut
    case 23:
      return wood(0xD9B07A, 0x9C6B3A, 5, 27);  // oak
    case 24:
      return wood(0xB07A48, 0x6A4020, 7, 28);  // medium wood
    default:
      return [](double, double) { return hex(0x808080); };
  }
}

// The drawn image and the PNG encoding of that same image.
struct Texture {
  QImage image;
  std::vector<std::uint8_t> png;
};

Texture makeTexture(int number) {
  Texture t;
  t.image = QImage(kSize, kSize, QImage::Format_RGB32);
  // 96 dpi, so the tile shows at its pixel size.
  t.image.setDotsPerMeterX(3780);
  t.image.setDotsPerMeterY(3780);
  const Shader shader = shaderFor(number);
  for (int y = 0; y < kSize; ++y) {
    auto* line = reinterpret_cast<QRgb*>(t.image.scanLine(y));
    for (int x = 0; x < kSize; ++x) {
      // Samples at pixel centres, so u and v stay inside (0, 1): x = 0 gives 0.00390625 and x =
      // 127 gives 0.99609375.
      const Color3 c = shader((x + 0.5) / kSize, (y + 0.5) / kSize);
      auto channel = [](double value) {
        return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
      };
      line[x] = qRgb(channel(c.r), channel(c.g), channel(c.b));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encodes into memory. These bytes are what presetTexturePng hands out and what presetTextureOf
  // compares byte for byte.
  t.image.save(&buffer, "PNG");
  t.png.assign(bytes.begin(), bytes.end());
  return t;
}

// Each texture is drawn the first time it is asked for.
const Texture& texture(int number) {
  // One once_flag per slot: concurrent first callers draw a texture only once, and the others wait
  // for it. The index is number - 1, so callers must already have checked the range.
  static std::array<std::once_flag, kPresetTextureCount> drawn;
  static std::array<Texture, kPresetTextureCount> made;
  const auto index = static_cast<std::size_t>(number - 1);
  std::call_once(drawn[index], [number, index] { made[index] = makeTexture(number); });
  return made[index];
}

void checkNumber(int number) {
  // Rejects numbers outside 1..kPresetTextureCount with InvalidArgument before texture() indexes
  // its arrays.
  if (number < 1 || number > kPresetTextureCount) {
    throw Failure(ErrorNumber::InvalidArgument,
                  "Invalid procedure call or argument: no preset texture " + std::to_string(number));
  }
}

}  // namespace

std::string_view presetTextureName(int number) {
  // Out of range gives an empty view instead of a failure.
  if (number < 1 || number > kPresetTextureCount) return {};
  return kNames[number - 1];
}

const QImage& presetTextureImage(int number) {
  checkNumber(number);
  return texture(number).image;
}

const std::vector<std::uint8_t>& presetTexturePng(int number) {
  checkNumber(number);
  return texture(number).png;
}

int presetTextureOf(const std::vector<std::uint8_t>& imageBytes) {
  // Empty input cannot be a texture, so the function returns before any image reader runs.
  if (imageBytes.empty()) return 0;
  // Only an image of the textures' size can be one; its header tells without decoding.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(imageBytes.data()),
                                            static_cast<qsizetype>(imageBytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Reads only the header. Bytes that are no readable image report an invalid size, so they stop
  // here with 0.
  if (reader.size() != QSize(kSize, kSize)) return 0;
  // Comparing bytes first skips decoding when the image is the engine's own PNG.
  for (int n = 1; n <= kPresetTextureCount; ++n) {
    if (texture(n).png == imageBytes) return n;
  }
  QImage decoded;
  if (!decoded.loadFromData(imageBytes.data(), static_cast<int>(imageBytes.size()))) return 0;
  // Converted to the reference format, because QImage equality also compares the format and not
  // just the pixels.
  decoded = decoded.convertToFormat(QImage::Format_RGB32);
  for (int n = 1; n <= kPresetTextureCount; ++n) {
    if (decoded == texture(n).image) return n;
  }
  return 0;
}

}  // namespace deckweld::drawing
