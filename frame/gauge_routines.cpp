// The seven gauge routines and the ImportTable export, compiled into every
// module. Each routine hands the root element of the module's first gauge to
// one element-list service and returns its result; nothing is cached.
#include "gauge_records.h"
#include "host_services.h"

extern "C" {
constinit ImportTableRecord ImportTable = {
    .serviceTableId = kServiceTableId,  // 15
    .panelServices = nullptr,           // written by the host
    .end = {0, 0},
};
}

namespace {
ElementRecord* FirstGaugeRoot() { return Linkage.gaugeList[0]->elementList[0]; }
PanelServices* Services() { return ImportTable.panelServices; }
}  // namespace

uint32_t GAUGE_CALL QueryRoutine() { return Services()->elementListQuery(FirstGaugeRoot()); }
uint32_t GAUGE_CALL InstallRoutine(uint32_t parameter) {
  return Services()->elementListInstall(FirstGaugeRoot(), parameter);
}
uint32_t GAUGE_CALL InitializeRoutine() { return Services()->elementListInitialize(FirstGaugeRoot()); }
uint32_t GAUGE_CALL UpdateRoutine() { return Services()->elementListUpdate(FirstGaugeRoot()); }
uint32_t GAUGE_CALL GenerateRoutine(uint32_t parameter) {
  return Services()->elementListGenerate(FirstGaugeRoot(), parameter);
}
uint32_t GAUGE_CALL DrawRoutine() { return Services()->elementListDraw(FirstGaugeRoot()); }
uint32_t GAUGE_CALL KillRoutine() { return Services()->elementListKill(FirstGaugeRoot()); }
