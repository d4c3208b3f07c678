// Gauge pictures from the module's own BITMAP resources, as the host draws
// them; PNG snapshots and the rpm plot.
#include "host/pictures/render.h"

#include <cmath>

#include "frame/numeric.h"
#include "host/pictures/png.h"

namespace render {

namespace {

// As the host stand-in: a chain longer than this is taken as damaged records.
constexpr int kMaxLayers = 32;
// A calibration table longer than this is read only this far.
constexpr uint32_t kMaxCalibration = 64;

// The BITMAP resource `id` of the module, decoded; false if absent or unreadable.
bool LoadBitmapResource(HMODULE module, uint32_t id, raster::Surface* out) {
  *out = raster::Surface{0, 0, nullptr};
  if (id == 0 || id > 0xFFFF) return false;  // resource ids are 16-bit
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return false;
  const void* data = LockResource(loaded);
  DWORD size = SizeofResource(module, found);
  return data != nullptr && raster::DecodeDib(static_cast<const uint8_t*>(data), size, out);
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

// Every layer in the gauge's own pixel grid (the background's size).
bool Compose(HMODULE module, sim_host::AnyGaugeHeader* gauge, raster::Surface* picture) {
  ElementRecord* root = sim_host::Layer(gauge, 1);
  if (root == nullptr || !LoadBitmapResource(module, root->imageId, picture)) return false;
  for (int layer = 2; layer <= kMaxLayers; ++layer) {
    ElementRecord* element = sim_host::Layer(gauge, layer);
    if (element == nullptr) return true;
    double value = sim_host::LastValue(gauge, layer);
    uint32_t id = element->imageId;
    if (element->elementKind == Icon) {
      auto* icon = reinterpret_cast<sim_host::AnyIcon*>(element);
      if (icon->valueCallback != nullptr) id += uint32_t(raster::IconImageIndex(value, icon->imageCount));
    }
    raster::Surface image;
    if (!LoadBitmapResource(module, id, &image)) {
      raster::FreeSurface(picture);
      return false;
    }
    if (element->elementKind == Needle) {
      raster::DrawRotated(picture, image, element->pivotX, element->pivotY, element->positionX,
                          element->positionY, NeedleAngle(element, value));
    } else {
      raster::Blit(picture, image, element->positionX, element->positionY, false);
    }
    raster::FreeSurface(&image);
  }
  return true;
}

}  // namespace

bool GaugeGrid(HMODULE module, sim_host::AnyGaugeHeader* gauge, int* width, int* height) {
  *width = 0;
  *height = 0;
  ElementRecord* root = sim_host::Layer(gauge, 1);
  raster::Surface background;
  if (root == nullptr || !LoadBitmapResource(module, root->imageId, &background)) return false;
  *width = background.width;
  *height = background.height;
  raster::FreeSurface(&background);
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
                 int width, int height) {
  GaugeSize(module, gauge, width, height, &width, &height);
  raster::Surface picture;
  if (!Compose(module, gauge, &picture)) return false;
  if (picture.width == width && picture.height == height) {
    raster::Blit(canvas, picture, x, y, true);
  } else {
    raster::Surface scaled = raster::MakeSurface(width, height, raster::kOpaqueBlack);
    if (scaled.pixels == nullptr) {
      raster::FreeSurface(&picture);
      return false;
    }
    raster::ScaleArea(picture, &scaled);
    raster::Blit(canvas, scaled, x, y, true);
    raster::FreeSurface(&scaled);
  }
  raster::FreeSurface(&picture);
  return true;
}

bool FindBadBitmap(HMODULE module, sim_host::AnyGaugeHeader* gauge, uint32_t* id, bool* missing) {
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
      raster::Surface image;
      if (LoadBitmapResource(module, *id, &image)) {
        raster::FreeSurface(&image);
        continue;
      }
      *missing = *id == 0 || *id > 0xFFFF ||
                 FindResourceA(module, MAKEINTRESOURCEA(*id), MAKEINTRESOURCEA(2) /* RT_BITMAP */) == nullptr;
      return true;
    }
  }
  return false;
}

bool WritePng(const raster::Surface& canvas, const char* path) { return png::WriteSurface(canvas, path); }

bool WritePlot(const char* path, const char* title, const char* yLabel, const double* values, int count,
               double yMin, double yMax) {
  plot::Series one{title, values, count};
  return WriteSeries(path, title, yLabel, &one, 1, yMin, yMax);
}

bool WriteSeries(const char* path, const char* title, const char* yLabel, const plot::Series* series,
                 int seriesCount, double yMin, double yMax) {
  raster::Surface picture;
  if (!plot::DrawSeries(&picture, title, yLabel, series, seriesCount, yMin, yMax)) return false;
  bool ok = png::WriteSurface(picture, path);
  raster::FreeSurface(&picture);
  return ok;
}

}  // namespace render
