/* A client that returns from main while a download is still under way, or
 * (with the argument "monitor") while monitor mode runs, without PBCORE_Exit:
 * the process must end cleanly all the same. The simulated module answers
 * slowly, so that the download is surely running when main returns.
 *
 * Needs what commissioning_client.c needs (TRELLAN_BIN_DIR with the link
 * library and the simulator stand-ins, TRELLAN_TEST_GSD_DIR with the demo GSD
 * files). */
#define _XOPEN_SOURCE 700

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "pbcore.h"
#include "simcontrol.h"

static char buffer[PBCORE_TEXT_CAPACITY + 1];
static PbcoreText io = {buffer, 0, PBCORE_TEXT_CAPACITY};

static PbcoreText* In(const char* text) {
  const size_t n = strlen(text);
  memcpy(buffer, text, n + 1);
  io.length = (int32_t)n;
  return &io;
}

static int Failed(const char* what, long answer) {
  fprintf(stderr, "download_at_exit_client: %s answered %ld\n", what, answer);
  return 1;
}

int main(int argc, char** argv) {
  const int monitor = argc > 1 && strcmp(argv[1], "monitor") == 0;
  const char* dir = getenv("TRELLAN_BIN_DIR");
  const char* binDir = dir != NULL ? dir : ".";
  const char* gsd = getenv("TRELLAN_TEST_GSD_DIR");
  const char* gsdDir = gsd != NULL ? gsd : ".";
  char folder[512];
  snprintf(folder, sizeof folder, "%s/trellan-exit-client-%ld", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp",
           (long)getpid());
  mkdir(folder, 0700);
  char text[1024];
  snprintf(text, sizeof text, "libqvmlink.so?%s", folder);
  int32_t answer = PBCORE_Setup(In(text));
  if (answer != 0) return Failed("PBCORE_Setup", answer);

  static const char* const files[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD"};
  for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
    snprintf(text, sizeof text, "%s/%s", gsdDir, files[i]);
    if ((answer = PBCORE_Install(In(text))) != 1) return Failed("PBCORE_Install", answer);
  }
  PBCORE_SetCurrentGSD_GetTreeViewPath(In("ZEPF0A1C.GSD"));
  if ((answer = PBCORE_AddMaster(1, 1, In("Master"))) != 1) return Failed("PBCORE_AddMaster", answer);
  PBCORE_SetCurrentGSD_GetTreeViewPath(In("ZEP0B10.GSD"));
  for (int32_t address = 3; address < 8; ++address)
    if ((answer = PBCORE_AddSlave(1, address, In("IO"))) < 0) return Failed("PBCORE_AddSlave", answer);
  if ((answer = PBCORE_GetPathSelection(1, In("1.2.3"))) < 0) return Failed("PBCORE_GetPathSelection", answer);

  if (monitor) {
    int32_t remaining = PBCORE_CfgDownload(1);
    if (remaining <= 0) return Failed("PBCORE_CfgDownload", remaining);
    for (int i = 0; i < 3000 && remaining > 0 && answer >= 0; ++i) answer = PBCORE_GetDownloadProgress(&remaining);
    if (answer != 0 || remaining != 0) return Failed("the download", answer);
    if ((answer = PBCORE_MonitorModify(PBCORE_MONITOR_ENTER, 1)) != 0) return Failed("PBCORE_MonitorModify", answer);
    int32_t cycle = 0;
    for (int i = 0; i < 500 && cycle <= 0; ++i) {
      PBCORE_GetMonitorCycle(&cycle);
      const struct timespec pause = {0, 10000000L};
      nanosleep(&pause, NULL);
    }
    rmdir(folder);
    return 0;
  }

  /* The library the link library loaded: each of the next answers comes late. */
  snprintf(text, sizeof text, "%s/libzepqvs.so", binDir);
  void* simulator = dlopen(text, RTLD_NOW | RTLD_NOLOAD);
  if (simulator == NULL) return Failed("dlopen of the simulator", 0);
  SIM_InjectFault_t inject = (SIM_InjectFault_t)dlsym(simulator, "SIM_InjectFault");
  const SimFault slow = {SIM_FAULT_DELAY, 20, 100, 0, NULL};
  if (inject == NULL || inject(&slow) != 0) return Failed("SIM_InjectFault", 0);
  dlclose(simulator);

  if ((answer = PBCORE_CfgDownload(1)) <= 0) return Failed("PBCORE_CfgDownload", answer);
  int32_t remaining = 0;
  if ((answer = PBCORE_GetDownloadProgress(&remaining)) != 0 || remaining <= 0)
    return Failed("PBCORE_GetDownloadProgress (a download under way)", answer);
  rmdir(folder);
  return 0;
}
