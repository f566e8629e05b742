// How the main window makes a bus view window (BusViewWindow, one per master
// system): the bus view class installs its factory (main.cpp); File > New asks
// the factory for a new, empty view.
#pragma once

#include <functional>

#include "project/ProjectBusView.h"

class QWidget;
class TreLLAN;

// Makes a new bus view window (not yet shown) inside the main window; nullptr
// when no bus view class is installed.
using BusViewFactory = std::function<QWidget*(TreLLAN& main)>;
void SetBusViewFactory(BusViewFactory factory);
QWidget* MakeBusView(TreLLAN& main);
