/*
 * Computes the street's textures pixel by pixel, with no image files. Each image function loops
 * over its pixels, works out a colour from position, hashes and smooth noise, and stores it
 * through Put, which clamps to 0..1 and rounds to bytes. Random choices are pure functions of
 * coordinates and a seed, so every run gives the same pictures. FacadeImage and FacadeLitImage
 * both call FacadePixel, which keeps the lit windows in line with the glass.
 */
#include "engine/render/street_textures.h"

#include <cmath>

#include "engine/core/math.h"

namespace ks::street {
namespace {

std::uint32_t Hash(std::uint32_t x) {
  // Each step can be undone, so different inputs never collide here, but 0 maps to 0; the offset
  // HashUnit adds to c keeps three zeros from hashing to 0.
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
float HashUnit(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return float(Hash(a * 73856093u ^ Hash(b * 19349663u ^ Hash(c + 83492791u))) >> 8) / 16777216.0f;
}
// Smooth value noise on a grid of `cell` pixels, tiling every `period` cells.
float Noise(int x, int y, int cell, int period, std::uint32_t seed) {
  const float fx = float(x) / float(cell), fy = float(y) / float(cell);
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const float tx = fx - float(ix), ty = fy - float(iy);
  // The double modulo wraps negative indices too: with period 32, -1 becomes 31.
  auto at = [&](int i, int j) { return HashUnit(std::uint32_t((i % period + period) % period), std::uint32_t((j % period + period) % period), seed); };
  // These weights have zero slope at the grid lines, which hides the cell edges.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const float b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return a + (b - a) * sy;
}
void Put(Image& img, int x, int y, Vec3 c, float a = 1) {
  std::uint8_t* p = img.At(x, y);
  p[0] = std::uint8_t(std::lround(Clamp01(c.x) * 255));
  p[1] = std::uint8_t(std::lround(Clamp01(c.y) * 255));
  p[2] = std::uint8_t(std::lround(Clamp01(c.z) * 255));
  p[3] = std::uint8_t(std::lround(Clamp01(a) * 255));
}

constexpr int kCell = 64, kCells = 8;

// One facade cell: wall, window frame and glass; `emission` gets the light of lit windows.
Vec3 FacadePixel(int x, int y, Vec3& emission) {
  const int cx = x / kCell, cy = y / kCell, lx = x % kCell, ly = y % kCell;  // ly 0 at the cell's top
  emission = Vec3(0);
  Vec3 c(0.86f + 0.05f * (Noise(x, y, 24, kCells * kCell / 24 + 1, 7) - 0.5f) + 0.03f * (HashUnit(std::uint32_t(x), std::uint32_t(y), 8) - 0.5f));
  if (ly >= 56 && ly < 60) c *= 0.78f;  // ledge under the window
  // The frame is 40 pixels wide and the glass 34, which leaves a border of 3 on each side.
  const bool frame = lx >= 12 && lx < 52 && ly >= 10 && ly < 50;
  const bool glass = lx >= 15 && lx < 49 && ly >= 13 && ly < 47;
  const bool mullion = std::abs(lx - 32) < 1 || std::abs(ly - 27) < 1;
  if (frame) c = Vec3(0.30f, 0.30f, 0.31f);
  if (glass && !mullion) {
    const float t = float(ly - 13) / 34.0f;
    // The glass darkens downward, from 5% of the dark tone at the top row to about 87% at the
    // bottom.
    c = Vec3(0.62f, 0.72f, 0.80f) + (Vec3(0.20f, 0.24f, 0.30f) - Vec3(0.62f, 0.72f, 0.80f)) * (t * 0.85f + 0.05f);
    if (HashUnit(std::uint32_t(cx), std::uint32_t(cy), 9) < 0.25f && ly > 30) c = c * 0.45f + Vec3(0.78f, 0.72f, 0.6f) * 0.55f;
    // Hashing the cell and not the pixel makes a whole window decide alike; about 38% are lit.
    // Seeds 9, 10 and 11 keep the three choices independent.
    if (HashUnit(std::uint32_t(cx), std::uint32_t(cy), 10) < 0.38f) {
      const float warm = HashUnit(std::uint32_t(cx), std::uint32_t(cy), 11);
      // A higher `warm` gives the cooler light. Squaring it favours the yellow: 0.5 mixes 75%
      // yellow with 25% bluish white.
      emission = (Vec3(1.0f, 0.78f, 0.45f) * (1 - warm * warm) + Vec3(0.85f, 0.9f, 1.0f) * warm * warm) * (0.7f + 0.3f * (1 - t));
    }
  }
  // The top-left corner is plain wall: roofs sample it.
  if (x < 4 && y < 4) c = Vec3(0.86f), emission = Vec3(0);
  return c;
}

}  // namespace

float Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return HashUnit(a, b, c); }

Image FacadeImage() {
  Image img(kCell * kCells, kCell * kCells);
  Vec3 e;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) Put(img, x, y, FacadePixel(x, y, e));
  return img;
}

Image FacadeLitImage() {
  Image img(kCell * kCells, kCell * kCells);
  Vec3 e;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // The wall colour is dropped; e is black outside lit panes because FacadePixel resets it for
      // each pixel.
      FacadePixel(x, y, e);
      Put(img, x, y, e);
    }
  return img;
}

Image RoadImage() {
  const int w = 256, h = 1024;
  // 256 pixels span 12 units, so 1024 span 48: four whole dash periods of 12, which lets the
  // centre line repeat without a jump.
  const float pxPerM = float(w) / 12.0f;
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float mx = float(x) / pxPerM - 6.0f, mz = float(y) / pxPerM;
      float g = 0.23f + 0.05f * Noise(x, y, 32, 1024 / 32, 1) + 0.035f * (HashUnit(std::uint32_t(x), std::uint32_t(y), 2) - 0.5f);
      // The nested abs folds four tracks into one test, centred 2.1 and 3.9 units either side of
      // the middle.
      if (std::abs(std::abs(std::abs(mx) - 3.0f) - 0.9f) < 0.35f) g -= 0.025f;  // tyre tracks
      Vec3 c(g, g, g * 1.04f);
      const bool edge = std::abs(std::abs(mx) - 5.55f) < 0.12f;
      const bool centre = std::abs(mx) < 0.1f && std::fmod(mz, 12.0f) < 4.5f;
      if (edge || centre) c = c * 0.2f + Vec3(0.92f, 0.92f, 0.88f) * 0.8f;
      Put(img, x, y, c);
    }
  return img;
}

Image PavingImage() {
  const int n = 128;
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool joint = x % 32 < 2 || y % 32 < 2;
      // Dividing by 32 gives each slab one shade of its own; the finer noise varies within it.
      float g = 0.62f + 0.06f * (HashUnit(std::uint32_t(x / 32), std::uint32_t(y / 32), 5) - 0.5f) + 0.05f * (Noise(x, y, 8, n / 8, 6) - 0.5f);
      if (joint) g *= 0.72f;
      Put(img, x, y, Vec3(g, g * 0.98f, g * 0.95f));
    }
  return img;
}

Image GroundImage() {
  const int n = 256;
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float a = Noise(x, y, 32, n / 32, 21), b = Noise(x, y, 8, n / 8, 22);
      const float grain = HashUnit(std::uint32_t(x), std::uint32_t(y), 23) - 0.5f;
      Vec3 grass(0.27f + 0.06f * b, 0.38f + 0.08f * a, 0.20f);
      Vec3 earth(0.36f, 0.31f, 0.24f);
      // Earth begins where the broad noise passes 0.62 and is complete at 0.87.
      const float mixEarth = Clamp01((a - 0.62f) * 4);
      Put(img, x, y, grass * (1 - mixEarth) + earth * mixEarth + Vec3(grain * 0.04f));
    }
  return img;
}

Image ChevronImage() {
  const int w = 64, h = 64;
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h) - 0.5f;
      // Distance from a V whose tip is at u = 0.25 in the middle row and whose arms reach u = 0.7
      // at the top and bottom edges.
      const float d = std::abs(u - 0.25f - std::abs(v) * 0.9f);
      const float a = Clamp01((0.13f - d) * 40.0f);
      const float rim = Clamp01((0.5f - std::abs(v)) * 12.0f);
      // Outside the stripe alpha stays at 0.35, and rim fades everything out near the top and
      // bottom.
      Put(img, x, y, Vec3(1), std::max(a, 0.35f) * rim);
    }
  return img;
}

Image PuffImage() {
  const int n = 64;
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (float(x) + 0.5f) / float(n) * 2 - 1, dy = (float(y) + 0.5f) / float(n) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = Clamp01(1 - r);
      // Alpha is 0.5 at half the radius and 0 from the full radius on. The colour is white even
      // there, so filtering brings in no dark fringe.
      Put(img, x, y, Vec3(1), a * a * (3 - 2 * a));
    }
  return img;
}

}  // namespace ks::street
