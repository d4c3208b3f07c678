// Gauge pictures from the module's own BITMAP resources, as the host draws
// them, kept per size between drawings (picture_cache.h); PNG snapshots and
// the plots.
#include "host/pictures/render.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/numeric.h"
#include "host/common/panel_constants.h"
#include "host/pictures/picture_cache.h"
#include "host/pictures/png.h"

namespace render {

namespace {

using panel_constants::kMaxLayers;  // as the host stand-in walks them
// A calibration table longer than this is read only this far.
constexpr uint32_t kMaxCalibration = 64;
// What the picture cache holds (the first word of a key).
constexpr uint64_t kBitmapEntry = 1;
constexpr uint64_t kPictureEntry = 2;
constexpr uint64_t kGridEntry = 3;  // a gauge's last composition in its own pixels, before scaling
constexpr uint64_t kBaseEntry = 4;  // its bottom layers, below the lowest that changed
constexpr int kStateWordsPerLayer = 3;  // as PlanLayers records a layer

uint64_t Word(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// The BITMAP resource `id` of the module, as its bytes; false if absent.
bool FindBitmap(HMODULE module, uint32_t id, const uint8_t** data, DWORD* size) {
  *data = nullptr;
  *size = 0;
  if (id == 0 || id > 0xFFFF) return false;  // resource ids are 16-bit
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return false;
  *data = static_cast<const uint8_t*>(LockResource(loaded));
  *size = SizeofResource(module, found);
  return *data != nullptr;
}

// The BITMAP resource `id` of the module, decoded once and kept (its bytes
// are part of the state, so a module loaded anew at the same address does
// not meet another's bitmap); null if absent or unreadable. When the cache
// cannot keep it, it is decoded into *spare, which the caller frees.
const raster::Surface* Bitmap(HMODULE module, uint32_t id, raster::Surface* spare) {
  *spare = raster::Surface{0, 0, nullptr};
  const uint8_t* data;
  DWORD size;
  if (!FindBitmap(module, id, &data, &size)) return nullptr;
  picture_cache::Key key{{kBitmapEntry, Word(module), id}};
  picture_cache::State state{{Word(data), size}, 2};
  if (const raster::Surface* kept = picture_cache::Find(key, state)) return kept;
  raster::Surface decoded;
  if (!raster::DecodeDib(data, size, &decoded)) return nullptr;
  if (const raster::Surface* kept = picture_cache::Keep(key, state, decoded)) return kept;
  *spare = decoded;
  return spare;
}

// The angle at which a needle layer is drawn for its value.
double NeedleAngle(ElementRecord* element, double value) {
  auto* needle = reinterpret_cast<sim_host::AnyNeedle*>(element);
  if (needle->calibrationTable == nullptr || needle->calibrationCount == 0) return value;
  raster::CalibrationEntry entries[kMaxCalibration];
  uint32_t count = needle->calibrationCount < kMaxCalibration ? needle->calibrationCount : kMaxCalibration;
  for (uint32_t i = 0; i < count; ++i) {
    const CalibrationPoint& p = needle->calibrationTable[i];
    entries[i] = {double(p.pointX), double(p.pointY), p.pointValue};
  }
  return raster::CalibratedAngle(entries, int(count), element->positionX, element->positionY, value);
}

// What one layer draws now.
struct Layer {
  ElementRecord* element;
  uint32_t id;      // the bitmap: an icon's by its image index
  double angle;     // a needle's
};

// The gauge's layers as they are to be drawn now, bottom first, and the
// state that a kept picture of them must match: each layer's bitmap (id and
// bytes) and a needle's angle. False when a bitmap is missing.
bool PlanLayers(HMODULE module, sim_host::AnyGaugeHeader* gauge, Layer* layers, int* count,
                picture_cache::State* state) {
  *count = 0;
  state->count = 0;
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    ElementRecord* element = sim_host::Layer(gauge, layer);
    if (element == nullptr) break;
    Layer& l = layers[(*count)++];
    l.element = element;
    l.id = element->imageId;
    l.angle = 0;
    double value = layer > 1 ? sim_host::LastValue(gauge, layer) : 0.0;
    if (layer > 1 && element->elementKind == Icon) {
      auto* icon = reinterpret_cast<sim_host::AnyIcon*>(element);
      if (icon->valueCallback != nullptr) l.id += uint32_t(raster::IconImageIndex(value, icon->imageCount));
    }
    if (layer > 1 && element->elementKind == Needle) l.angle = NeedleAngle(element, value);
    const uint8_t* data;
    DWORD size;
    if (!FindBitmap(module, l.id, &data, &size)) return false;
    uint64_t angleBits;
    static_assert(sizeof angleBits == sizeof l.angle);
    std::memcpy(&angleBits, &l.angle, sizeof angleBits);
    state->words[state->count++] = uint64_t(l.id) << 32 | size;
    state->words[state->count++] = Word(data);
    state->words[state->count++] = angleBits;
  }
  return *count > 0;
}

// Every layer in the gauge's own pixel grid (the background's size), on a
// clear surface: where no layer draws, and where an element whose black is
// transparent has black, the picture stays clear. The bottom layers below
// the lowest one that changed are kept as they were drawn (a layer draws
// only over what the ones below left), so a frame where only an upper hand
// moved draws that hand and those above it over a copy of them; they are
// kept once the gauge is composed again (again), not for a gauge that
// never changes.
bool Compose(HMODULE module, sim_host::AnyGaugeHeader* gauge, const Layer* layers, int count,
             const picture_cache::State& state, bool again, raster::Surface* picture) {
  raster::Surface spare;
  const raster::Surface* root = Bitmap(module, layers[0].id, &spare);
  if (root == nullptr) return false;
  *picture = raster::MakeSurface(root->width, root->height, raster::kClear);
  raster::FreeSurface(&spare);
  if (picture->pixels == nullptr) return false;
  auto sameLayer = [&](const picture_cache::State& a, int i) {
    return std::memcmp(&a.words[kStateWordsPerLayer * i], &state.words[kStateWordsPerLayer * i],
                       sizeof(uint64_t) * kStateWordsPerLayer) == 0;
  };
  picture_cache::Key baseKey{{kBaseEntry, Word(module), Word(gauge)}};
  picture_cache::State was;
  int from = 0, baseAt = count - 1;
  if (picture_cache::StateOf(baseKey, &was)) {
    int held = was.count / kStateWordsPerLayer, same = 0;
    while (same < held && same < count && sameLayer(was, same)) ++same;
    const raster::Surface* base = same == held ? picture_cache::Find(baseKey, was) : nullptr;
    if (base != nullptr && base->width == picture->width && base->height == picture->height) {
      std::memcpy(picture->pixels, base->pixels, sizeof(uint32_t) * size_t(base->width) * size_t(base->height));
      from = held;
    } else {
      baseAt = same;
    }
  }
  for (int i = from; i < count; ++i) {
    if (again && from == 0 && i == baseAt && i > 0) {
      raster::Surface copy = raster::MakeSurface(picture->width, picture->height, raster::kClear);
      if (copy.pixels != nullptr) {
        std::memcpy(copy.pixels, picture->pixels, sizeof(uint32_t) * size_t(copy.width) * size_t(copy.height));
        picture_cache::State prefix;
        prefix.count = kStateWordsPerLayer * i;
        std::memcpy(prefix.words, state.words, sizeof(uint64_t) * size_t(prefix.count));
        if (picture_cache::Keep(baseKey, prefix, copy) == nullptr) raster::FreeSurface(&copy);
      }
    }
    ElementRecord* element = layers[i].element;
    const raster::Surface* image = Bitmap(module, layers[i].id, &spare);
    if (image == nullptr) {
      raster::FreeSurface(picture);
      return false;
    }
    bool blackDrawn = !raster::BlackIsTransparent(element->imageFlags);
    if (i > 0 && element->elementKind == Needle) {
      raster::DrawRotated(picture, *image, element->pivotX, element->pivotY, element->positionX,
                          element->positionY, layers[i].angle, blackDrawn);
    } else {
      raster::Blit(picture, *image, element->positionX, element->positionY, blackDrawn);
    }
    raster::FreeSurface(&spare);
  }
  return true;
}

// Said once for each gauge and size: a gauge that cannot be drawn is left
// out of the picture, never silently.
constexpr int kMaxWarned = 64;
struct Warned {
  const void* gauge;
  int width, height;
};
Warned warned[kMaxWarned];
int warnedCount = 0;

void WarnNotDrawn(sim_host::AnyGaugeHeader* gauge, int width, int height, const char* why) {
  for (int i = 0; i < warnedCount; ++i)
    if (warned[i].gauge == gauge && warned[i].width == width && warned[i].height == height) return;
  if (warnedCount < kMaxWarned) warned[warnedCount++] = {gauge, width, height};
  std::fprintf(stderr, "warning: gauge \"%s\" is not drawn at %d x %d: %s\n",
               gauge->gaugeName != nullptr ? gauge->gaugeName : "?", width, height, why);
}

bool SameState(const picture_cache::State& a, const picture_cache::State& b) {
  return a.count == b.count && std::memcmp(a.words, b.words, sizeof(uint64_t) * size_t(a.count)) == 0;
}

// The scaled part (the pixels from (left, top) of the gauge at width x
// height) made anew where the composition now differs from the one it was
// scaled from: each of its pixels is the area mean of the grid pixels it
// covers, so only those over a changed grid pixel change, and each is made
// as a whole scaling makes it. A hand that moves costs the pixels it
// passes over, not the whole gauge.
void MendScaled(const raster::Surface& before, const raster::Surface& now, int width, int height, int left,
                int top, raster::Surface* part) {
  size_t cells = size_t(part->width) * size_t(part->height);
  auto* stale = static_cast<unsigned char*>(std::calloc(cells, 1));
  if (stale == nullptr) {
    for (size_t i = 0; i < cells; ++i) part->pixels[i] = raster::kClear;
    raster::ScaleAreaPart(now, width, height, left, top, part);
    return;
  }
  const int gw = now.width, gh = now.height;
  for (int y = 0; y < gh; ++y) {
    const uint32_t* a = before.pixels + size_t(y) * size_t(gw);
    const uint32_t* b = now.pixels + size_t(y) * size_t(gw);
    if (std::memcmp(a, b, sizeof(uint32_t) * size_t(gw)) == 0) continue;
    // The scaled rows and columns that read this grid pixel, a pixel wider
    // on each side.
    int row0 = int(int64_t(y) * height / gh) - 1 - top;
    int row1 = int((int64_t(y + 1) * height + gh - 1) / gh) + 1 - top;
    if (row0 < 0) row0 = 0;
    if (row1 > part->height) row1 = part->height;
    for (int x = 0; x < gw; ++x) {
      if (a[x] == b[x]) continue;
      int col0 = int(int64_t(x) * width / gw) - 1 - left;
      int col1 = int((int64_t(x + 1) * width + gw - 1) / gw) + 1 - left;
      if (col0 < 0) col0 = 0;
      if (col1 > part->width) col1 = part->width;
      for (int r = row0; r < row1; ++r)
        if (col1 > col0) std::memset(stale + size_t(r) * size_t(part->width) + size_t(col0), 1, size_t(col1 - col0));
    }
  }
  for (int r = 0; r < part->height; ++r) {
    const unsigned char* marks = stale + size_t(r) * size_t(part->width);
    for (int c = 0; c < part->width;) {
      if (marks[c] == 0) {
        ++c;
        continue;
      }
      int run = c;
      while (run < part->width && marks[run] != 0) ++run;
      uint32_t* at = part->pixels + size_t(r) * size_t(part->width) + size_t(c);
      int n = run - c;
      // The first row of a scaling is not always computed as the rows
      // after it are (x87 intermediates): a row after the first is made as
      // the second row of a piece, the part's own first row as a first row.
      uint32_t* rows = static_cast<uint32_t*>(std::calloc(size_t(n) * 2, sizeof(uint32_t)));
      if (rows != nullptr) {
        raster::Surface piece{n, r > 0 ? 2 : 1, rows};
        raster::ScaleAreaPart(now, width, height, left + c, top + r - (r > 0 ? 1 : 0), &piece);
        std::memcpy(at, rows + (r > 0 ? n : 0), sizeof(uint32_t) * size_t(n));
        std::free(rows);
      }
      c = run;
    }
  }
  std::free(stale);
}

}  // namespace

bool GaugeGrid(HMODULE module, sim_host::AnyGaugeHeader* gauge, int* width, int* height) {
  *width = 0;
  *height = 0;
  ElementRecord* root = sim_host::Layer(gauge, 1);
  if (root == nullptr) return false;
  raster::Surface spare;
  const raster::Surface* background = Bitmap(module, root->imageId, &spare);
  if (background == nullptr) return false;
  *width = background->width;
  *height = background->height;
  raster::FreeSurface(&spare);
  return true;
}

void GaugeSize(HMODULE module, sim_host::AnyGaugeHeader* gauge, int width, int height,
               int* outWidth, int* outHeight) {
  int gridWidth = 0, gridHeight = 0;
  GaugeGrid(module, gauge, &gridWidth, &gridHeight);
  if (width <= 0) width = gauge->defaultWidth > 0 && gauge->defaultWidth <= 16384 ? int(gauge->defaultWidth) : gridWidth;
  if (height <= 0) {
    height = gridWidth > 0 ? TruncateToInt32(std::floor(double(gridHeight) * width / gridWidth + 0.5)) : width;
    if (height < 1) height = 1;
  }
  *outWidth = width;
  *outHeight = height;
}

bool RenderGauge(HMODULE module, sim_host::AnyGaugeHeader* gauge, raster::Surface* canvas, int x, int y,
                 int width, int height, const raster::Box* within) {
  const raster::Box laid = within != nullptr ? *within : raster::Box{0, 0, canvas->width, canvas->height};
  GaugeSize(module, gauge, width, height, &width, &height);
  if (!raster::GaugeSizeAllowed(width, height)) {
    char why[96];
    std::snprintf(why, sizeof why, "larger than the limit of %d pixels a side", raster::kMaxGaugeSide);
    WarnNotDrawn(gauge, width, height, why);
    return false;
  }
  // Only the part that lands on the canvas is scaled and kept.
  int left = x < 0 ? -x : 0, top = y < 0 ? -y : 0;
  int right = canvas->width - x < width ? canvas->width - x : width;
  int bottom = canvas->height - y < height ? canvas->height - y : height;
  if (right <= left || bottom <= top) return true;

  picture_cache::BeginDrawing();
  Layer layers[kMaxLayers];
  int count = 0;
  picture_cache::State state;
  if (!PlanLayers(module, gauge, layers, &count, &state)) return false;  // named once, before the run
  picture_cache::Key key{{kPictureEntry, Word(module), Word(gauge), uint64_t(width), uint64_t(height),
                          uint64_t(left), uint64_t(top), uint64_t(right) << 32 | uint32_t(bottom)}};
  if (const raster::Surface* kept = picture_cache::Find(key, state)) {
    raster::BlendOverWithin(canvas, *kept, x + left, y + top, laid);
    return true;
  }

  raster::Surface picture;
  picture_cache::State before;
  if (!Compose(module, gauge, layers, count, state, picture_cache::StateOf(key, &before), &picture)) {
    WarnNotDrawn(gauge, width, height, "its bitmaps cannot be read, or no memory for its picture");
    return false;
  }
  if (picture.width != width || picture.height != height || left != 0 || top != 0 || right != width ||
      bottom != height) {
    // A gauge made again (its part kept is stale) keeps its composition
    // too; from then on, when the part was scaled from the composition
    // kept, the part is mended where the composition changed.
    picture_cache::Key gridKey{{kGridEntry, Word(module), Word(gauge), uint64_t(picture.width),
                                uint64_t(picture.height)}};
    picture_cache::State gridWas, partWas;
    raster::Surface* mended = picture_cache::Reuse(key, state, &partWas);
    raster::Surface* grid = mended != nullptr ? picture_cache::Reuse(gridKey, state, &gridWas) : nullptr;
    raster::Surface part{0, 0, nullptr};
    if (grid != nullptr && SameState(gridWas, partWas)) {
      MendScaled(*grid, picture, width, height, left, top, mended);
    } else if (mended != nullptr) {
      for (size_t i = 0; i < size_t(mended->width) * size_t(mended->height); ++i) mended->pixels[i] = raster::kClear;
      raster::ScaleAreaPart(picture, width, height, left, top, mended);
    } else {
      part = raster::MakeSurface(right - left, bottom - top, raster::kClear);
      if (part.pixels != nullptr) raster::ScaleAreaPart(picture, width, height, left, top, &part);
    }
    if (grid != nullptr) {
      std::memcpy(grid->pixels, picture.pixels, sizeof(uint32_t) * size_t(picture.width) * size_t(picture.height));
      raster::FreeSurface(&picture);
    } else if (mended == nullptr || picture_cache::Keep(gridKey, state, picture) == nullptr) {
      raster::FreeSurface(&picture);
    }
    if (mended != nullptr) {
      raster::BlendOverWithin(canvas, *mended, x + left, y + top, laid);
      return true;
    }
    if (part.pixels == nullptr) {
      WarnNotDrawn(gauge, width, height, "no memory for its scaled picture");
      return false;
    }
    picture = part;
  }
  const raster::Surface* kept = picture_cache::Keep(key, state, picture);
  raster::BlendOverWithin(canvas, kept != nullptr ? *kept : picture, x + left, y + top, laid);
  if (kept == nullptr) raster::FreeSurface(&picture);
  return true;
}

bool GaugeState(HMODULE module, sim_host::AnyGaugeHeader* gauge, picture_cache::State* state) {
  Layer layers[kMaxLayers];
  int count = 0;
  if (PlanLayers(module, gauge, layers, &count, state)) return true;
  state->count = 0;
  return false;
}

void ReleasePictures() { picture_cache::Clear(); }

bool FindBadBitmap(HMODULE module, sim_host::AnyGaugeHeader* gauge, uint32_t* id, bool* missing, char* why,
                   size_t whySize) {
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    ElementRecord* element = sim_host::Layer(gauge, layer);
    if (element == nullptr) break;
    uint32_t count = 1;
    if (element->elementKind == Icon) {
      auto* icon = reinterpret_cast<sim_host::AnyIcon*>(element);
      if (icon->valueCallback != nullptr && icon->imageCount > 1) count = icon->imageCount;
    }
    for (uint32_t i = 0; i < count && i <= 0xFFFF; ++i) {
      *id = element->imageId + i;
      raster::Surface spare;
      if (Bitmap(module, *id, &spare) != nullptr) {
        raster::FreeSurface(&spare);
        continue;
      }
      *missing = *id == 0 || *id > 0xFFFF ||
                 FindResourceA(module, MAKEINTRESOURCEA(*id), MAKEINTRESOURCEA(2) /* RT_BITMAP */) == nullptr;
      const uint8_t* data;
      DWORD size;
      raster::Surface decoded;
      if (why != nullptr && whySize > 0) why[0] = '\0';
      if (!*missing && FindBitmap(module, *id, &data, &size) && raster::DecodeDib(data, size, &decoded, why, whySize))
        raster::FreeSurface(&decoded);
      return true;
    }
  }
  return false;
}

bool WritePng(const raster::Surface& canvas, const char* path) { return png::WriteSurface(canvas, path); }

bool WritePlot(const char* path, const char* title, const char* yLabel, const double* values, int count,
               double yMin, double yMax, char* note, size_t noteSize) {
  plot::Series one{title, values, count};
  return WriteSeries(path, title, yLabel, &one, 1, yMin, yMax, note, noteSize);
}

bool WriteSeries(const char* path, const char* title, const char* yLabel, const plot::Series* series,
                 int seriesCount, double yMin, double yMax, char* note, size_t noteSize) {
  raster::Surface picture;
  if (!plot::DrawSeries(&picture, title, yLabel, series, seriesCount, yMin, yMax, note, noteSize)) return false;
  bool ok = png::WriteSurface(picture, path);
  raster::FreeSurface(&picture);
  return ok;
}

}  // namespace render
