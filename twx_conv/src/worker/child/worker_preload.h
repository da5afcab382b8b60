#pragma once

// Opens or loads, before the worker shuts itself in, what it would otherwise open by path while
// it converts: Qt's picture format handlers (the plugins and the libraries they need), the local
// time zone and the count of cores. Once shut in it opens nothing by path.
void loadBeforeShutIn();
