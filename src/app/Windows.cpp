/*
 * Creates the main window first, because the other five take it as their parent, and destroys it
 * last. A Qt parent deletes the children it still has, so a child outliving this order would be
 * deleted twice, once by its unique_ptr.
 */
#include "app/Windows.h"

#include "main/UMain.h"
#include "monitor/UDebug.h"
#include "monitor/ULink.h"
#include "monitor/UTime.h"
#include "params/URQ_Config.h"
#include "versions/UUpdate.h"

namespace rq {

Windows::Windows(AppContext& ctx)
{
    FMain = std::make_unique<TFMain>(ctx);
    FDebug = std::make_unique<TFDebug>(ctx, FMain.get());
    FTime = std::make_unique<TFTime>(ctx, FMain.get());
    FLink = std::make_unique<TFLink>(ctx, FMain.get());
    FRQ_Config = std::make_unique<TFRQ_Config>(ctx, FMain.get());
    FUpdate = std::make_unique<TFUpdate>(ctx, FMain.get());
    FMain->setMonitorControl(FDebug.get());
}

Windows::~Windows()
{
    // Children first: they are parented to the main window but owned here.
    FMain->setMonitorControl(nullptr);
    FUpdate.reset();
    FRQ_Config.reset();
    FLink.reset();
    FTime.reset();
    FDebug.reset();
    FMain.reset();
}

}  // namespace rq
