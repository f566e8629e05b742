// All project records in one include.
#pragma once

#include "gsd/ExtUserPrmDataValue.h"
#include "gsd/ModuleRecord.h"
#include "gsd/TagRecord.h"
#include "model/DprOccupancyMap.h"
#include "model/GroupSnapshot.h"
#include "model/MasterParameterBlock.h"
#include "model/MasterRecord.h"
#include "model/SlaveRecord.h"
