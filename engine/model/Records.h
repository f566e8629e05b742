// All project records in one include.
#pragma once

#include "model/DprOccupancyMap.h"
#include "model/ExtUserPrmDataValue.h"
#include "model/GroupSnapshot.h"
#include "model/MasterParameterBlock.h"
#include "model/MasterRecord.h"
#include "model/ModuleRecord.h"
#include "model/SlaveRecord.h"
#include "model/TagRecord.h"
