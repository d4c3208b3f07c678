// The records by which a gauge module describes its gauges to the panel host.
//
// The host reads every record by 32-bit word position, so the order and the
// number of words are the interface; the static_asserts at the end pin each
// named word for both record versions (700 and 800). Words that no field
// names are reserved for the host and stay 0 in the module's data.
//
// A module picks its record version and gauge count at compile time with
// GAUGE_RECORD_VERSION and GAUGE_COUNT; the aliases at the end then name the
// module's own types (GaugeHeader, NeedleElement, ...).
#pragma once

#include <cstddef>
#include <cstdint>

// Everything that crosses the host boundary uses this calling convention.
#define GAUGE_CALL __attribute__((stdcall))

// ---------------------------------------------------------------------------
// Record lengths of the two versions, in words.

template <unsigned Version> struct RecordLengths;
template <> struct RecordLengths<700> {
  static constexpr size_t gaugeHeader = 30, needle = 59, icon = 34;
};
template <> struct RecordLengths<800> {
  static constexpr size_t gaugeHeader = 50, needle = 60, icon = 36;
};

// Reserved words at the end of a record; empty when none are left.
template <size_t N> struct ReservedWords { uint32_t words[N]; };
template <> struct ReservedWords<0> {};

// ---------------------------------------------------------------------------
// Codes the records use.

enum ElementKind : uint32_t { StaticImage = 0, Needle = 1, Icon = 4 };
enum MouseAreaKind : uint32_t { ListEnd = 0, ParentBegin = 1, ChildArea = 2, ParentEnd = 3 };
enum GaugeService : uint32_t { PreInstall = 2, PostInstall = 3, PreUpdate = 6, PreKill = 12 };

constexpr uint32_t kServiceTableId = 15;
constexpr uint32_t kLinkageId = 19;

// ---------------------------------------------------------------------------
// Routine kinds.

struct ElementRecord;
struct ClickPoint;

using ValueCallback = double(GAUGE_CALL*)(ElementRecord* element);
using MouseCallback = int32_t(GAUGE_CALL*)(ClickPoint* point, uint32_t mouseFlags);
using GaugeCallback = void(GAUGE_CALL*)(void* gauge, uint32_t service, uint32_t extra);
using ModuleRoutine = void(GAUGE_CALL*)();
using GaugeRoutine = uint32_t(GAUGE_CALL*)();
using GaugeRoutineParam = uint32_t(GAUGE_CALL*)(uint32_t parameter);

// The host is given doubles and 32-bit words only; pack so that a double
// inside a record sits on a 4-byte boundary in both builds.
#pragma pack(push, 4)

// ---------------------------------------------------------------------------
// Small records, the same in both versions.

struct ModuleVariable {          // 7 words
  uint32_t variableId;           // 0
  uint32_t reserved1[2];         // 1-2
  double value;                  // 3-4, written by the host
  uint32_t reserved5[2];         // 5-6
};

struct CalibrationPoint {        // 6 words
  int32_t pointX;                // 0
  int32_t pointY;                // 1
  double pointValue;             // 2-3
  uint32_t reserved4[2];         // 4-5
};

struct FailureEntry {            // 3 words; a list ends with three zeros
  uint32_t failureCode;          // 0
  uint32_t failureAction;        // 1
  uint32_t reserved2;            // 2
};

struct ClickPoint {
  int32_t x;
  int32_t y;
};

struct MouseArea {               // 11 words
  uint32_t areaKind;             // 0
  int32_t areaX;                 // 1
  int32_t areaY;                 // 2
  int32_t areaWidth;             // 3
  int32_t areaHeight;            // 4
  int32_t cursor;                // 5
  uint32_t helpId;               // 6
  uint32_t mouseFlags;           // 7
  uint32_t eventId;              // 8
  MouseCallback mouseCallback;   // 9
  uint32_t areaData;             // 10
};

// A null-terminated array of element addresses.
using ElementList = ElementRecord*;

// ---------------------------------------------------------------------------
// Elements. Every kind starts with the same fifteen words; the list entries
// point at that common head, which is also the start of the element.

struct ElementRecord {           // words 0-14, common to all kinds
  uint32_t elementKind;          // 0
  uint32_t imageId;              // 1
  int32_t positionX;             // 2
  int32_t positionY;             // 3
  uint32_t reserved4[2];         // 4-5
  int32_t pivotX;                // 6, needles only
  int32_t pivotY;                // 7, needles only
  void* ownerGauge;              // 8, the element's GaugeHeader
  uint32_t reserved9;            // 9
  ElementList* childList;        // 10
  FailureEntry* failureList;     // 11
  uint32_t imageFlags;           // 12
  uint32_t reserved13[2];        // 13-14
};

struct StaticImageElement {      // 24 words in both versions
  ElementRecord head;            // 0-14
  uint32_t reserved15[9];        // 15-23
};

template <unsigned Version>
struct NeedleElementT {
  ElementRecord head;                    // 0-14
  ModuleVariable sourceVariable;         // 15-21
  uint32_t reserved22[6];                // 22-27
  CalibrationPoint* calibrationTable;    // 28
  uint32_t calibrationCount;             // 29
  uint32_t needleOption;                 // 30
  uint32_t reserved31[25];               // 31-55
  ValueCallback valueCallback;           // 56
  [[no_unique_address]] ReservedWords<RecordLengths<Version>::needle - 57> reserved57;
};

template <unsigned Version>
struct IconElementT {
  ElementRecord head;                    // 0-14
  ModuleVariable sourceVariable;         // 15-21
  uint32_t reserved22;                   // 22
  uint32_t iconOption;                   // 23
  uint32_t reserved24[4];                // 24-27
  uint32_t imageCount;                   // 28
  uint32_t reserved29[4];                // 29-32
  ValueCallback valueCallback;           // 33
  [[no_unique_address]] ReservedWords<RecordLengths<Version>::icon - 34> reserved34;
};

// ---------------------------------------------------------------------------
// Gauge header and module linkage.

template <unsigned Version>
struct GaugeHeaderT {
  uint32_t headerVersion;                // 0
  const char* gaugeName;                 // 1
  ElementList* elementList;              // 2
  GaugeRoutine queryRoutine;             // 3
  GaugeRoutineParam installRoutine;      // 4
  GaugeRoutine initializeRoutine;        // 5
  GaugeRoutine updateRoutine;            // 6
  GaugeRoutineParam generateRoutine;     // 7
  GaugeRoutine drawRoutine;              // 8
  GaugeRoutine killRoutine;              // 9
  uint32_t reserved10;                   // 10
  uint32_t defaultWidth;                 // 11
  uint32_t reserved12[8];                // 12-19
  MouseArea* mouseAreas;                 // 20
  GaugeCallback gaugeCallback;           // 21
  uint32_t reserved22[RecordLengths<Version>::gaugeHeader - 22];
};

template <unsigned Version, size_t GaugeCount>
struct ModuleLinkageT {
  uint32_t linkageId;                    // 0
  ModuleRoutine moduleInit;              // 1
  ModuleRoutine moduleDeinit;            // 2
  uint32_t reserved3[2];                 // 3-4
  uint32_t moduleVersion;                // 5
  GaugeHeaderT<Version>* gaugeList[GaugeCount + 1];  // 6 onward, null last
};

// ImportTable: the host writes the address of its service table into word 1.
struct PanelServices;
struct ImportTableRecord {
  uint32_t serviceTableId;               // 0
  PanelServices* panelServices;          // 1
  uint32_t end[2];                       // 2-3
};

#pragma pack(pop)

// ---------------------------------------------------------------------------
// Word positions, checked for both versions.

#define WORD_AT(type, field, word) \
  static_assert(offsetof(type, field) == (word) * 4, #type "." #field " is not at word " #word)

static_assert(sizeof(void*) == 4, "gauge modules are 32-bit");
static_assert(sizeof(ModuleVariable) == 7 * 4);
WORD_AT(ModuleVariable, variableId, 0);
WORD_AT(ModuleVariable, value, 3);
static_assert(sizeof(CalibrationPoint) == 6 * 4);
WORD_AT(CalibrationPoint, pointX, 0);
WORD_AT(CalibrationPoint, pointY, 1);
WORD_AT(CalibrationPoint, pointValue, 2);
static_assert(sizeof(FailureEntry) == 3 * 4);
WORD_AT(FailureEntry, failureAction, 1);
static_assert(sizeof(MouseArea) == 11 * 4);
WORD_AT(MouseArea, areaX, 1);
WORD_AT(MouseArea, areaY, 2);
WORD_AT(MouseArea, areaWidth, 3);
WORD_AT(MouseArea, areaHeight, 4);
WORD_AT(MouseArea, cursor, 5);
WORD_AT(MouseArea, helpId, 6);
WORD_AT(MouseArea, mouseFlags, 7);
WORD_AT(MouseArea, eventId, 8);
WORD_AT(MouseArea, mouseCallback, 9);
WORD_AT(MouseArea, areaData, 10);
static_assert(sizeof(ElementRecord) == 15 * 4);
WORD_AT(ElementRecord, imageId, 1);
WORD_AT(ElementRecord, positionX, 2);
WORD_AT(ElementRecord, positionY, 3);
WORD_AT(ElementRecord, pivotX, 6);
WORD_AT(ElementRecord, pivotY, 7);
WORD_AT(ElementRecord, ownerGauge, 8);
WORD_AT(ElementRecord, childList, 10);
WORD_AT(ElementRecord, failureList, 11);
WORD_AT(ElementRecord, imageFlags, 12);
static_assert(sizeof(StaticImageElement) == 24 * 4);
static_assert(sizeof(ImportTableRecord) == 4 * 4);
WORD_AT(ImportTableRecord, panelServices, 1);

template <unsigned V>
constexpr bool CheckRecordVersion() {
  using Needle = NeedleElementT<V>;
  using IconE = IconElementT<V>;
  using Header = GaugeHeaderT<V>;
  using Linkage1 = ModuleLinkageT<V, 1>;
  static_assert(sizeof(Needle) == RecordLengths<V>::needle * 4);
  WORD_AT(Needle, sourceVariable, 15);
  WORD_AT(Needle, sourceVariable.value, 18);
  WORD_AT(Needle, calibrationTable, 28);
  WORD_AT(Needle, calibrationCount, 29);
  WORD_AT(Needle, needleOption, 30);
  WORD_AT(Needle, valueCallback, 56);
  static_assert(sizeof(IconE) == RecordLengths<V>::icon * 4);
  WORD_AT(IconE, sourceVariable, 15);
  WORD_AT(IconE, sourceVariable.value, 18);
  WORD_AT(IconE, iconOption, 23);
  WORD_AT(IconE, imageCount, 28);
  WORD_AT(IconE, valueCallback, 33);
  static_assert(sizeof(Header) == RecordLengths<V>::gaugeHeader * 4);
  WORD_AT(Header, gaugeName, 1);
  WORD_AT(Header, elementList, 2);
  WORD_AT(Header, queryRoutine, 3);
  WORD_AT(Header, installRoutine, 4);
  WORD_AT(Header, initializeRoutine, 5);
  WORD_AT(Header, updateRoutine, 6);
  WORD_AT(Header, generateRoutine, 7);
  WORD_AT(Header, drawRoutine, 8);
  WORD_AT(Header, killRoutine, 9);
  WORD_AT(Header, defaultWidth, 11);
  WORD_AT(Header, mouseAreas, 20);
  WORD_AT(Header, gaugeCallback, 21);
  WORD_AT(Linkage1, moduleInit, 1);
  WORD_AT(Linkage1, moduleDeinit, 2);
  WORD_AT(Linkage1, moduleVersion, 5);
  WORD_AT(Linkage1, gaugeList, 6);
  static_assert(sizeof(Linkage1) == 8 * 4);
  return true;
}
static_assert(CheckRecordVersion<700>());
static_assert(CheckRecordVersion<800>());

#undef WORD_AT

// The value of an element's sourceVariable (words 18-19), the same place in
// needles and icons of both versions.
inline double ElementSourceValue(const ElementRecord* element) {
  return reinterpret_cast<const NeedleElementT<700>*>(element)->sourceVariable.value;
}

// ---------------------------------------------------------------------------
// The module's own types, once it has chosen a version.

#if defined(GAUGE_RECORD_VERSION) && defined(GAUGE_COUNT)
using GaugeHeader = GaugeHeaderT<GAUGE_RECORD_VERSION>;
using NeedleElement = NeedleElementT<GAUGE_RECORD_VERSION>;
using IconElement = IconElementT<GAUGE_RECORD_VERSION>;
using ModuleLinkage = ModuleLinkageT<GAUGE_RECORD_VERSION, GAUGE_COUNT>;

extern "C" {
extern ImportTableRecord ImportTable;
extern ModuleLinkage Linkage;
}

// The seven gauge routines, one set for the whole module.
uint32_t GAUGE_CALL QueryRoutine();
uint32_t GAUGE_CALL InstallRoutine(uint32_t parameter);
uint32_t GAUGE_CALL InitializeRoutine();
uint32_t GAUGE_CALL UpdateRoutine();
uint32_t GAUGE_CALL GenerateRoutine(uint32_t parameter);
uint32_t GAUGE_CALL DrawRoutine();
uint32_t GAUGE_CALL KillRoutine();

// Words 3 to 9 of every GaugeHeader of the module.
#define GAUGE_ROUTINES                          \
  .queryRoutine = QueryRoutine,                 \
  .installRoutine = InstallRoutine,             \
  .initializeRoutine = InitializeRoutine,       \
  .updateRoutine = UpdateRoutine,               \
  .generateRoutine = GenerateRoutine,           \
  .drawRoutine = DrawRoutine,                   \
  .killRoutine = KillRoutine

// The framing entries of every mouse-area list.
#define MOUSE_PARENT_BEGIN {.areaKind = ParentBegin, .cursor = -1}
#define MOUSE_PARENT_END {.areaKind = ParentEnd, .cursor = -1}
#define MOUSE_LIST_END {.areaKind = ListEnd, .cursor = -1}
#endif
