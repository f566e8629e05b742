/* Exports of the engine's model family: master systems, slaves, bus parameters.
 * Included by pbcore.h. */
#ifndef PBCORE_EXPORTS_MODEL_H
#define PBCORE_EXPORTS_MODEL_H

/* PropertyAccess of the property functions. */
#define PBCORE_PROPERTY_GET 1
/* Setting is 0, so an access argument left at zero writes the caller's text instead of reading
   into it. Property id and access are both plain int32_t and the compiler accepts them swapped:
   (SLAVE_COMMENT, PBCORE_PROPERTY_SET) is (1, 0), and reversed it becomes a get of property 0,
   SLAVE_NAME. */
#define PBCORE_PROPERTY_SET 0

/* MasterPropertyId of PBCORE_GetSetMasterProperty. */
enum {
  /* The ids cross the interface as bare numbers, so renumbering one breaks each client built with
     the old value. The master's name belongs to what a download sends: after a rename the module's
     database no longer matches the project, and monitor mode is refused until the next download or
     an undo. */
  PBMASTER_NAME = 0,
  /* The rate is passed as text, for example "4". Changing it changes the download records, so with
     every GSD file installed monitor mode then answers PBCORE_ERR_CHECKSUM (-12). */
  PBMASTER_BAUD = 1,
  /* Unlike the name, the comment is not part of the download records, so editing it leaves the
     module's database valid and monitor mode still opens. */
  PBMASTER_COMMENT = 2,
  PBMASTER_GROUP_SYNC = 3,
  PBMASTER_GROUP_FREEZE = 4,
  /* Passed as a digit: "1" is DP/FMS, "2" MultiMasterDP and "3" user-defined. The choice decides
     whether PBMASTER_BUSPAR counts, because only under "3" do the caller's own bus parameters
     reach the download records. */
  PBMASTER_PROFILE = 5,
  PBMASTER_RESERVED = 6,
  /* One text with the fields joined by @, the slot time first and the watchdog last: in
     "400@12@160@1@2@20@4@100@0@30000@2000" they are 400 and 2000. A set may carry only the leading
     field, so "410" alone raises that slot time by 10. Set the user-defined profile first, since
     under the others the bus parameters are the profile's own. */
  PBMASTER_BUSPAR = 7,
  REPEATER = 8,
  PBTITEL = 9,
  PBMASTER_DPR_ADDRESSING_MODE = 10,
  PBMASTER_DPR_STORAGE_FORMAT = 11,
  PBMASTER_DPR_OFFSET_INPUT = 12,
  PBMASTER_DPR_OFFSET_OUTPUT = 13,
  PBMASTER_DPR_LENGTH_INPUT = 14,
  PBMASTER_DPR_LENGTH_OUTPUT = 15,
  /* Hot standby is a switch of its own and not a further PBMASTER_PROFILE value: "1" turns it on
     while the profile stays as it is, for example single master. */
  PBMASTER_HOT_STANDBY = 16,
  /* Takes several fields joined by @, like PBMASTER_BUSPAR, not a single number;
     "300@2@2@2@2@2@2@2@2@2@2" is an accepted text. */
  PBMASTER_HSBY_SWITCHOVERTIME = 17
};

/* DprBaseOperation of PBCORE_GetSetModuleDPRBase. */
enum { INPUT_DPR_SET = 0, INPUT_DPR_GET = 1, OUTPUT_DPR_SET = 2, OUTPUT_DPR_GET = 3 };

/* TagDirection of the tag functions (any value but 0 selects the outputs). */
enum { INPUT_TAG = 0, OUTPUT_TAG = 1 };

/* SlavePropertyId of PBCORE_GetSetSlaveProperty. */
enum {
  /* These ids overlap the master's but are numbered differently: 2 is PBMASTER_COMMENT there and
     SLAVE_GSDFILENAME here, so an id must go only to its own function. A slave's name is not part
     of the download records and can change without a new download. */
  SLAVE_NAME = 0,
  SLAVE_COMMENT = 1,
  SLAVE_GSDFILENAME = 2,
  SLAVE_GROUP_IDENT = 3,
  SLAVE_WDOGBIT = 4,
  SLAVE_DPV1_DATA = 5,
  SLAVE_DPV1_ACTIVATE = 6,
  /* The text "0" deactivates the station but keeps it in the project. This changes the download
     records, so the module needs a new download before monitor mode opens again. */
  SLAVE_ACTIVATE = 7,
  SLAVE_DIAG_UPDATE_DELAY = 8 /* get only */
};

/* Several entries work on state kept from an earlier call. PBCORE_GetSetSlaveProperty,
   PBCORE_RemSlave and the module calls name no station: they act on the one chosen by
   PBCORE_SetActiveSlave, so select it first. PBCORE_GetNextSlave likewise continues the walk of
   PBCORE_GetFirstSlave. Successes differ too: PBCORE_AddSlaveModule answers the module's number,
   PBCORE_SetModuleUserPrmData 0. Each parameter list stays in parentheses so that its commas pass
   as one macro argument, and a line comment inside the list would swallow the entries after it. */
#define PBCORE_MODEL_FUNCTIONS(X)                                                                       \
  X(PBCORE_OpenGroupOverview, (void))                                                                   \
  X(PBCORE_CancelGroupOverview, (void))                                                                 \
  X(PBCORE_AddMaster, (int32_t pbNo, int32_t station, PbcoreText * name))                               \
  X(PBCORE_GetMaster, (int32_t pbNo, int32_t * station, PbcoreText * text))                             \
  X(PBCORE_GetSetMasterProperty, (int32_t pbNo, int32_t propertyId, int32_t access, PbcoreText * text)) \
  X(PBCORE_SaveMasterProp, (int32_t pbNo))                                                              \
  X(PBCORE_UndoMaPropModifications, (void))                                                             \
  X(PBCORE_RemMaster, (int32_t pbNo))                                                                   \
  X(PBCORE_MoveMaster, (int32_t pbNo, int32_t station))                                                 \
  X(PBCORE_SetMasterGSDFile, (int32_t pbNo, int32_t test, PbcoreText * text))                           \
  X(PBCORE_ChkMMDPAddr, (void))                                                                         \
  X(PBCORE_ChkNewAddr, (int32_t pbNo, int32_t address))                                                 \
  X(PBCORE_AddSlave, (int32_t pbNo, int32_t address, PbcoreText * text))                                \
  X(PBCORE_GetFirstSlave, (int32_t pbNo, int32_t * address, PbcoreText * text))                         \
  X(PBCORE_GetNextSlave, (int32_t * address, PbcoreText * text))                                        \
  X(PBCORE_SetActiveSlave, (int32_t pbNo, int32_t address))                                             \
  X(PBCORE_GetSetSlaveProperty, (int32_t propertyId, int32_t access, PbcoreText * text))                \
  X(PBCORE_ReCalculateTTr, (uint32_t * ttr, uint32_t * totalTtr, uint32_t * watchdog, uint32_t * tid1,  \
                            uint32_t * tid2, int32_t useStoredWatchdog))                                \
  X(PBCORE_GetPBAddresses, (int32_t pbNo, PbcoreText * text))                                           \
  X(PBCORE_GetWD_Factor, (uint32_t * count))                                                            \
  X(PBCORE_CalcMasterHSA, (uint32_t * hsa))                                                             \
  X(PBCORE_SetMasterHSA, (int32_t hsa))                                                                 \
  X(PBCORE_GetFirstMark, (int32_t pbNo, int32_t * station, int32_t * moduleNo, PbcoreText * text))      \
  X(PBCORE_GetNextMark, (int32_t * station, int32_t * moduleNo, PbcoreText * text))                     \
  X(PBCORE_CutSlave, (void))                                                                            \
  X(PBCORE_CopySlave, (void))                                                                           \
  X(PBCORE_TestPasteSlave, (int32_t pbNo, int32_t address, PbcoreText * text))                          \
  X(PBCORE_PasteSlave, (int32_t pbNo, int32_t address, PbcoreText * text))                              \
  X(PBCORE_RemSlave, (void))                                                                            \
  X(PBCORE_MoveSlave, (int32_t pbNo, int32_t address))                                                  \
  X(PBCORE_AddSlaveModule, (int32_t moduleNo, int32_t gsdModuleNo))                                     \
  X(PBCORE_RemSlaveModule, (int32_t moduleNo))                                                          \
  X(PBCORE_MoveSlaveModule, (int32_t newModuleNo, int32_t moduleNo))                                    \
  X(PBCORE_CopySlaveModule, (int32_t newModuleNo, int32_t moduleNo))                                    \
  X(PBCORE_ReplaceSlaveModule, (int32_t moduleNo, int32_t gsdNo, int32_t test, PbcoreText * text))      \
  X(PBCORE_GetSlaveModuleCnt, (void))                                                                   \
  X(PBCORE_GetSlaveModuleName, (int32_t moduleNo, PbcoreText * text))                                   \
  X(PBCORE_GetModuleCfgData, (int32_t moduleNo, PbcoreText * text))                                     \
  X(PBCORE_GetModuleConsistency, (int32_t moduleNo, PbcoreText * text))                                 \
  X(PBCORE_AnalyzeModuleCfgData, (int32_t moduleNo, int32_t * inputBytes, int32_t * outputBytes))       \
  X(PBCORE_GetSetModuleDPRBase, (int32_t moduleNo, int32_t operation, int32_t * address))               \
  X(PBCORE_GetSlaveDPRInAddrStr, (int32_t pbNo, int32_t address, PbcoreText * text))                    \
  X(PBCORE_GetSlaveDPROutAddrStr, (int32_t pbNo, int32_t address, PbcoreText * text))                   \
  X(PBCORE_NumToHexStr, (int32_t value, PbcoreText * text))                                             \
  X(PBCORE_GetModuleUserPrmData, (int32_t moduleNo, PbcoreText * text))                                 \
  X(PBCORE_SetModuleUserPrmData, (int32_t moduleNo, PbcoreText * text))                                 \
  X(PBCORE_SaveUserPrmDataProperties, (int32_t moduleNo))                                               \
  X(PBCORE_GetFirstUserPrmDataRefText, (int32_t moduleNo, PbcoreText * text))                           \
  X(PBCORE_GetNextUserPrmDataRefText, (PbcoreText * text))                                              \
  X(PBCORE_GetUserPrmDataStructureDef, (int32_t prmNo, PbcoreText * text))                              \
  X(PBCORE_GetUserPrmDataStructureDefText, (PbcoreText * text))                                         \
  X(PBCORE_SetUserPrmDataStructureValue, (double value))                                                \
  X(PBCORE_UndoUserPrmDataModifications, (void))                                                        \
  X(PBCORE_GetFirstTag, (int32_t moduleNo, int32_t direction, PbcoreText * text))                       \
  X(PBCORE_GetNextTag, (PbcoreText * text))                                                             \
  X(PBCORE_SaveTagDef, (int32_t moduleNo))                                                              \
  X(PBCORE_UndoTagMod, (int32_t moduleNo))                                                              \
  X(PBCORE_AddModuleTag, (int32_t moduleNo, int32_t direction, PbcoreText * text))                      \
  X(PBCORE_RemTag, (int32_t direction, int32_t tagNo))                                                  \
  X(PBCORE_GetSetTagProperty, (int32_t direction, int32_t tagNo, int32_t access, PbcoreText * text))    \
  X(PBCORE_GetTagDPRDataInput,                                                                          \
    (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, int32_t * slaveState, PbcoreText * text)) \
  X(PBCORE_GetTagDPRDataOutput,                                                                         \
    (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, int32_t * slaveState, PbcoreText * text)) \
  X(PBCORE_SetTagDPRDataOutput, (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, PbcoreText * text))

#endif
