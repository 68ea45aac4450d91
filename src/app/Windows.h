// The six windows, created in the program's order and living until it ends.
#pragma once
#include <memory>

#include "context/AppContext.h"

namespace rq {

struct Windows {
    explicit Windows(AppContext& ctx);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    std::unique_ptr<TFMain> FMain;
    std::unique_ptr<TFDebug> FDebug;
    std::unique_ptr<TFTime> FTime;
    std::unique_ptr<TFLink> FLink;
    std::unique_ptr<TFRQ_Config> FRQ_Config;
    std::unique_ptr<TFUpdate> FUpdate;
};

}  // namespace rq
