// The bus view's online property command for a slave: opens the slave
// monitor for the selected station while the view is in monitor mode.
#pragma once

class BusViewForm;

void OpenSlaveMonitor(BusViewForm& view);
