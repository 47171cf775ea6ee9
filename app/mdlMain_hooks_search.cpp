#include "app/mdlMain_hooks.h"

#include "app/mdlMain_searches.h"

void AppDatabaseHooks::LoadSearches()
{
    mdlMain::LoadSearches();
    // Also when nothing was loaded: the list of the previous database goes.
    FillSearchList();
}

bool AppDatabaseHooks::CalcHistoryEmpty()
{
    return mdlMain::Searches().CalcHistory.isEmpty();
}
