/* A client of the engine written in plain C from pbcore.h and the interface
 * reference alone: it does a whole commissioning job against the simulated
 * master module (catalog, master, slaves, modules, parameters, tags, bus times,
 * save, load, path, download, monitor, process data, diagnosis, live list,
 * DP-V1, exit) and checks every answer. A failed check prints where and why and
 * the program ends with a non-zero status.
 *
 * Needs: TRELLAN_BIN_DIR (the program folder with libqvmlink.so and the
 * simulator stand-ins), TRELLAN_TEST_GSD_DIR (the tests' copy of the demo GSD
 * files); a fresh HOME/XDG_CONFIG_HOME, so
 * the simulator offers its default driver path 1 with the demo bus. */
#define _XOPEN_SOURCE 700

#include <ftw.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "pbcore.h"

static int failures = 0;

static void Fail(int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  fprintf(stderr, "commissioning_client.c:%d: ", line);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  ++failures;
}

#define CHECK_EQ(actual, expected)                                            \
  do {                                                                        \
    const long a_ = (long)(actual);                                           \
    const long e_ = (long)(expected);                                         \
    if (a_ != e_) Fail(__LINE__, "%s is %ld, expected %ld", #actual, a_, e_); \
  } while (0)

#define CHECK_TEXT(text, expected)                                                                              \
  do {                                                                                                          \
    if (strcmp((text), (expected)) != 0) Fail(__LINE__, "text is \"%s\", expected \"%s\"", (text), (expected)); \
  } while (0)

#define CHECK_TRUE(condition)                                         \
  do {                                                                \
    if (!(condition)) Fail(__LINE__, "%s does not hold", #condition); \
  } while (0)

/* The one exchange buffer: PBCORE_TEXT_CAPACITY characters plus the NUL. */
static char buffer[PBCORE_TEXT_CAPACITY + 1];
static PbcoreText io = {buffer, 0, PBCORE_TEXT_CAPACITY};

/* Puts an input text into the exchange buffer. */
static PbcoreText* In(const char* text) {
  const size_t n = strlen(text);
  memcpy(buffer, text, n + 1);
  io.length = (int32_t)n;
  return &io;
}

/* An empty buffer for an answer. */
static PbcoreText* Out(void) {
  buffer[0] = '\0';
  io.length = 0;
  return &io;
}

static void SleepMs(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

static const char* gsdDir = ".";
static char folder[512];

static int32_t Install(const char* file) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", gsdDir, file);
  return PBCORE_Install(In(path));
}

/* Selects a GSD file as the current one and answers its station type. */
static int32_t SelectGsd(const char* file) {
  return PBCORE_SetCurrentGSD_GetTreeViewPath(In(file));
}

static int32_t AddModule(int32_t moduleNo, int32_t gsdModuleNo) {
  return PBCORE_AddSlaveModule(moduleNo, gsdModuleNo);
}

static void Catalog(void) {
  static const char* const files[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"};
  for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
    CHECK_EQ(Install(files[i]), 1);
    CHECK_TEXT(buffer, files[i]);
  }
  CHECK_EQ(Install("NOSUCH.GSD"), PBCORE_ERR_GENERAL);

  /* Station type: 1 for a master, 0 for a slave; the answer is the catalog path. */
  CHECK_EQ(SelectGsd("ZEPF0A1C.GSD"), 1);
  CHECK_TRUE(io.length > 0 && io.length == (int32_t)strlen(buffer));
  CHECK_EQ(SelectGsd("zep0b11.gsd"), 0); /* names compare without regard to case */

  /* The module walk of a GSD file: the first call answers the count. */
  CHECK_EQ(PBCORE_GetGSDFirstModuleName(0, Out()), 8);
  CHECK_TEXT(buffer, "DI 8 x DC 24 V");
  CHECK_EQ(PBCORE_GetGSDNextModuleName(1, Out()), 2);
  CHECK_TEXT(buffer, "017@DI 16 x DC 24 V");
  int32_t n = 2;
  while (PBCORE_GetGSDNextModuleName(0, Out()) > 0) ++n;
  CHECK_EQ(n, 8);

  /* By ident number: the count of further matches, and the match becomes current. */
  CHECK_EQ(PBCORE_SearchGSDIdx(0x0B13, In("")), 0);
  CHECK_TEXT(buffer, "ZEP0B13.GSD");
  CHECK_EQ(PBCORE_SearchGSDIdx(0x7777, In("")), PBCORE_ERR_GENERAL);
}

static void Master(void) {
  int32_t station = -1;
  CHECK_EQ(SelectGsd("ZEPF0A1C.GSD"), 1);
  CHECK_EQ(PBCORE_AddMaster(1, 1, In("Master")), 1);
  CHECK_EQ(PBCORE_GetMaster(1, &station, Out()), 1);
  CHECK_EQ(station, 1);
  CHECK_TEXT(buffer, "Master@ZEPF0A1C.GSD");
  CHECK_EQ(PBCORE_GetMaster(2, &station, Out()), PBCORE_ERR_GENERAL);
  CHECK_EQ(PBCORE_GetMaster(17, &station, Out()), PBCORE_ERR_MASTER_NUMBER);

  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_SET, In("Line 1")), 1);
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_GET, Out()), 1);
  CHECK_TEXT(buffer, "Line 1");
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, In("1@0@1")), 1);
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_GET, Out()), 1);
  CHECK_TEXT(buffer, "1@0@1@0@0@0@0@0");
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_GET, Out()), 1);
  CHECK_TRUE(io.length > 0);
}

/* Adds a slave of a GSD file with the given GSD modules (1-based numbers, 0
 * ends), from module position `first` on: a modular station's slots begin at
 * its Modul_Offset, slot s being position s + 1. A compact station brings its
 * one module along by itself. */
static void Slave(int32_t address, const char* name, const char* gsd, const int32_t* modules, int32_t own,
                  int32_t first) {
  CHECK_EQ(SelectGsd(gsd), 0);
  const int32_t position = PBCORE_AddSlave(1, address, In(name));
  CHECK_TRUE(position >= 0);
  CHECK_EQ(PBCORE_SetActiveSlave(1, address), position);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), own);
  int32_t count = first - 1 > own ? first - 1 : own;
  for (const int32_t* m = modules; *m != 0; ++m, ++count) CHECK_EQ(AddModule(count + 1, *m), count + 1);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), count);
}

static void Slaves(void) {
  static const int32_t io3[] = {0};
  static const int32_t io4[] = {2, 4, 5, 0};
  static const int32_t drive5[] = {1, 0};
  static const int32_t encoder6[] = {1, 0};
  Slave(3, "IO", "ZEP0B10.GSD", io3, 1, 1);
  Slave(4, "Modular", "ZEP0B11.GSD", io4, 0, 2);        /* Modul_Offset 1: slots from 1 */
  CHECK_EQ(AddModule(1, 1), PBCORE_ERR_MODULE_LIMITS);  /* no slot 0 */
  CHECK_EQ(AddModule(10, 1), PBCORE_ERR_MODULE_LIMITS); /* Max_Module 8: slots 1..8 */
  Slave(5, "Drive", "ZEP0B12.GSD", drive5, 0, 1);
  CHECK_EQ(PBCORE_GetSetSlaveProperty(SLAVE_DPV1_ACTIVATE, PBCORE_PROPERTY_SET, In("1")), 1);
  Slave(6, "Encoder", "ZEP0B13.GSD", encoder6, 0, 1);

  /* A second slave at a taken address is refused. */
  CHECK_EQ(SelectGsd("ZEP0B10.GSD"), 0);
  CHECK_EQ(PBCORE_AddSlave(1, 3, In("Twin")), PBCORE_ERR_ADDRESS_USED);

  /* The walk over the master's slaves: name and GSD file, station by out-value. */
  int32_t address = -1;
  CHECK_EQ(PBCORE_GetFirstSlave(1, &address, Out()), 1);
  CHECK_EQ(address, 3);
  CHECK_TEXT(buffer, "IO@ZEP0B10.GSD");
  int32_t seen = 1;
  while (PBCORE_GetNextSlave(&address, Out()) == 1) ++seen;
  CHECK_EQ(seen, 4);

  /* The modular station's modules: configuration bytes, lengths, memory places. */
  CHECK_EQ(PBCORE_SetActiveSlave(1, 4), 1);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), 4); /* position 1 (slot 0) stays free */
  CHECK_TRUE(PBCORE_GetSlaveModuleName(4, Out()) > 0);
  CHECK_TEXT(buffer, "AI 2 x U/I 12 bit");
  CHECK_EQ(PBCORE_GetModuleCfgData(4, Out()), 1);
  CHECK_TEXT(buffer, "081");
  int32_t in = -1, out = -1;
  CHECK_TRUE(PBCORE_AnalyzeModuleCfgData(4, &in, &out) >= 0);
  CHECK_EQ(in, 4);
  CHECK_EQ(out, 0);
  int32_t base = -1;
  CHECK_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_GET, &base), 1);
  CHECK_TRUE(base >= 0);
  CHECK_EQ(PBCORE_GetSlaveModuleName(5, Out()), 0);
}

static void Parameters(void) {
  /* The IO station's own parameters: list them, look at one, change it, read the bytes. */
  CHECK_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  CHECK_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
  const int32_t count = PBCORE_GetFirstUserPrmDataRefText(0, Out());
  CHECK_EQ(count, 3);
  CHECK_TRUE(io.length > 0);
  int32_t listed = 1;
  while (PBCORE_GetNextUserPrmDataRefText(Out()) > 0) ++listed;
  CHECK_EQ(listed, count);

  const int32_t kind = PBCORE_GetUserPrmDataStructureDef(1, Out());
  CHECK_TRUE(kind >= 0);
  if (buffer[0] == '~') {
    /* A list of texts or values: walk it and choose its last entry. */
    int32_t entries = 0;
    int32_t last = 0;
    char entry[256] = "";
    while (PBCORE_GetUserPrmDataStructureDefText(Out()) > 0) {
      ++entries;
      snprintf(entry, sizeof entry, "%s", buffer);
      const char* at = strrchr(entry, '@');
      CHECK_TRUE(at != NULL);
      if (at != NULL) last = atoi(at + 1);
    }
    CHECK_EQ(entries, kind);
    CHECK_EQ(PBCORE_SetUserPrmDataStructureValue((double)last), 1);
  } else {
    CHECK_EQ(buffer[0], '\\');
  }
  CHECK_EQ(PBCORE_GetUserPrmDataStructureDef(99, Out()), PBCORE_ERR_GENERAL);
  CHECK_TRUE(PBCORE_GetModuleUserPrmData(0, Out()) >= 0);
  CHECK_TRUE(io.length > 0 && io.length % 4 == 3); /* "%03d" items joined by "@" */
}

static void Tags(void) {
  CHECK_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), 1); /* selects the slave's module list for the tag calls */
  CHECK_EQ(PBCORE_SaveTagDef(1), 0);
  CHECK_EQ(PBCORE_AddModuleTag(1, OUTPUT_TAG, In("Speed@15@0@0@1@7@0@1")), 1);
  CHECK_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, In("Actual@15@0@0@1@7@0@1")), 1);
  CHECK_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, In("Actual@2@0@0@0@7@0@0")), PBCORE_ERR_TAG_EXISTS);
  CHECK_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, In("Ready@1@1@0@1@0@0@0")), 1);
  CHECK_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, Out()), 2);
  CHECK_TEXT(buffer, "Actual@15@0@0@1@7@0@1");
  CHECK_EQ(PBCORE_GetNextTag(Out()), 2);
  CHECK_TEXT(buffer, "Ready@1@1@0@1@0@0@0");
  CHECK_EQ(PBCORE_GetNextTag(Out()), 0);
  CHECK_EQ(PBCORE_RemTag(INPUT_TAG, 2), 1);
  CHECK_EQ(PBCORE_GetSetTagProperty(OUTPUT_TAG, 1, PBCORE_PROPERTY_GET, Out()), 1);
  CHECK_TEXT(buffer, "Speed@15@0@0@1@7@0@1");
}

static void BusTimes(void) {
  uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0, factor = 0, hsa = 0;
  CHECK_EQ(PBCORE_GetMaster(1, NULL, Out()), 1); /* makes master 1 current */
  CHECK_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);
  CHECK_TRUE(ttr > 0 && total > 0 && tid1 > 0 && tid2 > 0);
  CHECK_EQ(PBCORE_GetWD_Factor(&factor), 1);
  CHECK_TRUE(factor > 0);
  CHECK_TRUE(PBCORE_CalcMasterHSA(&hsa) >= 6);
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, Out()), 1);
  CHECK_TRUE(strchr(buffer, '@') != NULL);
}

static char projectPath[600];

static void SaveAndLoad(void) {
  char text[1400];
  snprintf(projectPath, sizeof projectPath, "%s/Line.xml", folder);
  char saved[700];
  snprintf(text, sizeof text, "%s@%s@1.2.3", projectPath, gsdDir);
  CHECK_EQ(PBCORE_SaveXML(In(text)), 0);
  /* The project goes into a folder of its own name; the answer is where it went. */
  snprintf(saved, sizeof saved, "%s/Line/Line.xml", folder);
  CHECK_TEXT(buffer, saved);
  snprintf(projectPath, sizeof projectPath, "%s", saved);
  CHECK_EQ(PBCORE_Project_Changed(), 0);
  CHECK_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, In("changed")), 1);
  CHECK_EQ(PBCORE_Project_Changed(), 1);

  /* The project comes back as saved, into an emptied slot. */
  CHECK_EQ(PBCORE_RemMaster(1), 1);
  CHECK_EQ(PBCORE_LoadXML_GSDPath(In(projectPath)), 1);
  CHECK_TEXT(buffer, gsdDir);
  CHECK_EQ(PBCORE_LoadXML(In(projectPath)), 1);
  while (PBCORE_LoadXML_GetLoadInfo(Out()) == 0) {
  }
  CHECK_EQ(PBCORE_Project_Changed(), 0);
  int32_t address = -1;
  int32_t slaves = 0;
  for (int32_t r = PBCORE_GetFirstSlave(1, &address, Out()); r == 1; r = PBCORE_GetNextSlave(&address, Out())) ++slaves;
  CHECK_EQ(slaves, 4);
  CHECK_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  CHECK_EQ(PBCORE_GetFirstTag(1, OUTPUT_TAG, Out()), 1);
  CHECK_TEXT(buffer, "Speed@15@0@0@1@7@0@1");
}

static void Download(void) {
  CHECK_EQ(PBCORE_GetPathSelection(1, In("1.2.3")), 1);
  const int32_t steps = PBCORE_CfgDownload(1);
  CHECK_EQ(steps, 4 + 2);
  int32_t remaining = steps;
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  CHECK_EQ(result, 0);
  CHECK_EQ(remaining, 0);
}

/* Reads a module's inputs as text; the answer is the byte count. */
static int32_t Inputs(int32_t station, int32_t module, int32_t format, int32_t* state) {
  return PBCORE_GetModuleIOInStr(station, module, format, state, Out());
}

static int WaitForInputs(int32_t station, int32_t module, int32_t format, const char* expected) {
  int32_t state = 0;
  for (int i = 0; i < 500; ++i) {
    if (Inputs(station, module, format, &state) >= 0 && strcmp(buffer, expected) == 0) return 1;
    SleepMs(10);
  }
  return 0;
}

static int32_t Diagnosis(int32_t station, int32_t mode, int32_t* state) {
  *state = mode;
  return PBCORE_GetSlaveDiag(station, state, Out());
}

static void Monitor(void) {
  CHECK_EQ(PBCORE_MonitorModify(PBCORE_MONITOR_ENTER, 1), 0);

  /* Every station is in data exchange once the monitor has made a pass. */
  int32_t state = -1;
  for (int i = 0; i < 500; ++i) {
    if (Diagnosis(3, PBCORE_SLAVE_DIAG_STATE_ONLY, &state) == 1 && state == PBCORE_SLAVE_STATE_OK) break;
    SleepMs(10);
  }
  CHECK_EQ(state, PBCORE_SLAVE_STATE_OK);
  CHECK_EQ(Diagnosis(3, PBCORE_SLAVE_DIAG_DETAILED, &state), 1);
  CHECK_TEXT(buffer, "(3) IO OK!\r\n\r\nBit 2.3: WD_On\r\nmaster address: 1\r\nident no.: 0x0b10\r\n");
  CHECK_EQ(Diagnosis(5, PBCORE_SLAVE_DIAG_SUMMARY, &state), 1);
  CHECK_EQ(state, PBCORE_SLAVE_STATE_DIAG);
  CHECK_TRUE(strstr(buffer, "Status_Type (DPV1)") != NULL);
  CHECK_EQ(Diagnosis(99, PBCORE_SLAVE_DIAG_DETAILED, &state), PBCORE_ERR_NO_ELEMENT);

  /* Outputs written come back as the echoing station's inputs; formats 0 to 5. */
  CHECK_EQ(PBCORE_SetModuleIOOutStr(3, 1, PBCORE_VALUE_HEX, In("0x12,0x34")), 1);
  CHECK_TRUE(WaitForInputs(3, 1, PBCORE_VALUE_HEX, "0x12;0x34"));
  CHECK_EQ(Inputs(3, 1, PBCORE_VALUE_DEC, &state), 2);
  CHECK_TEXT(buffer, "18;52");
  CHECK_EQ(state, PBCORE_SLAVE_STATE_OK);
  CHECK_EQ(Inputs(3, 1, PBCORE_VALUE_BIN, &state), 2);
  CHECK_TEXT(buffer, "00010010;00110100");
  CHECK_EQ(Inputs(3, 1, PBCORE_VALUE_BOOL, &state), 2);
  CHECK_TEXT(buffer, "True ;True ");
  CHECK_EQ(PBCORE_SetModuleIOOutStr(3, 1, PBCORE_VALUE_STRING, In("AB")), 1);
  CHECK_TRUE(WaitForInputs(3, 1, PBCORE_VALUE_STRING, "AB"));
  CHECK_EQ(PBCORE_GetModuleIOOutStr(3, 1, PBCORE_VALUE_HEX, &state, Out()), 2);
  CHECK_TEXT(buffer, "0x41;0x42");
  /* A station that is not configured, a text that does not parse, an unknown format. */
  CHECK_TRUE(Inputs(9, 1, PBCORE_VALUE_HEX, &state) < 0);
  CHECK_TRUE(PBCORE_SetModuleIOOutStr(3, 1, PBCORE_VALUE_DEC, In("x")) < 0);
  CHECK_TRUE(Inputs(3, 1, 6, &state) < 0);

  /* Tags: the output tag writes the module's bytes, the input tag reads them back. */
  CHECK_EQ(PBCORE_SetTagDPRDataOutput(3, 1, 1, In("0xBEEF")), 0);
  CHECK_TRUE(WaitForInputs(3, 1, PBCORE_VALUE_HEX, "0xBE;0xEF"));
  CHECK_EQ(PBCORE_GetTagDPRDataInput(3, 1, 1, &state, Out()), 0);
  CHECK_TEXT(buffer, "0xbeef");

  /* By memory address: the IO station's outputs start the output image. */
  int32_t base = -1;
  CHECK_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  CHECK_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  CHECK_EQ(PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_GET, &base), 1);
  CHECK_EQ(PBCORE_GetDPRAddressData(base, 2, 1, PBCORE_VALUE_HEX, Out()), 1);
  CHECK_TEXT(buffer, "0xBE;0xEF");
  CHECK_EQ(PBCORE_SetDPRAddressData(base, 2, PBCORE_VALUE_DEC, In("1;2")), 1);
  CHECK_TRUE(WaitForInputs(3, 1, PBCORE_VALUE_DEC, "1;2"));

  /* DP-V1 on the drive: a record written is read back. */
  CHECK_EQ(PBCORE_DPV1Start(), 0);
  CHECK_EQ(PBCORE_DPV1WriteData(5, 1, 7, 3, In("0x01;0x02;0x03")), 1);
  CHECK_EQ(PBCORE_DPV1ReadData(5, 1, 7, 3, Out()), 1);
  CHECK_TEXT(buffer, "0x01;0x02;0x03");
  CHECK_EQ(PBCORE_DPV1ReadData(3, 1, 7, 3, Out()), PBCORE_ERR_COMMUNICATION); /* not a DP-V1 slave */
  CHECK_TRUE(io.length > 0);                                                  /* the reason */
  CHECK_EQ(PBCORE_DPV1Stop(), 0);

  /* Live list: every station of the bus, the master first. */
  const int32_t stations = PBCORE_GetFirstLLModuleInfo(Out());
  CHECK_EQ(stations, 5);
  CHECK_TEXT(buffer, "1@Master@0x0A1C@254");
  int32_t position = 0;
  int sawIo = 0;
  while ((position = PBCORE_GetNextLLModuleInfo(Out())) > 0) {
    if (strcmp(buffer, "3@Slave@0x0B10@2@2@254") == 0) sawIo = 1;
  }
  CHECK_EQ(position, 0);
  CHECK_EQ(io.length, 0);
  CHECK_TRUE(sawIo);

  /* Configuration bytes straight from a live station. */
  CHECK_EQ(PBCORE_GetConfigData(4, Out()), 1);
  CHECK_TEXT(buffer, "017@033@081@");

  /* The module's identity. */
  CHECK_EQ(PBCORE_GetModuleSpecVerInfo(0, Out()), 1);

  CHECK_EQ(PBCORE_MonitorModify(PBCORE_MONITOR_LEAVE, 1), 1);
}

static void ErrorInfo(void) {
  int32_t written = -1, ext = -1;
  /* A failure leaves its own text behind. */
  CHECK_EQ(SelectGsd("NOSUCH.GSD"), PBCORE_ERR_GENERAL);
  PBCORE_GetExtErrorInfo(&written, &ext, Out());
  CHECK_TEXT(buffer, "GSD entry not found");
}

static int RemoveEntry(const char* path, const struct stat* info, int type, struct FTW* walk) {
  (void)info;
  (void)type;
  (void)walk;
  return remove(path);
}

int main(void) {
  const char* dir = getenv("TRELLAN_TEST_GSD_DIR");
  if (dir != NULL) gsdDir = dir;
  snprintf(folder, sizeof folder, "%s/trellan-c-client-%ld", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp",
           (long)getpid());
  mkdir(folder, 0700);

  char setup[700];
  snprintf(setup, sizeof setup, "libqvmlink.so?%s", folder);
  if (PBCORE_Setup(In(setup)) != 0) {
    fprintf(stderr, "set-up failed\n");
    return 1;
  }
  CHECK_TRUE(io.length > 0); /* the engine's version text */

  Catalog();
  Master();
  Slaves();
  Parameters();
  Tags();
  BusTimes();
  SaveAndLoad();
  Download();
  Monitor();
  ErrorInfo();
  CHECK_EQ(PBCORE_EndInit(), 1);
  CHECK_EQ(PBCORE_Exit(), 0);

  if (failures == 0) nftw(folder, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
