// The FLink window (filled in with its own features).
#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "context/AppContext.h"

namespace rq {

class TFLink : public QDialog {
    Q_OBJECT
public:
    explicit TFLink(AppContext& ctx, QWidget* parent = nullptr);

    // The channel numbers (decimal texts, sorted) that the two lists offer.
    std::vector<std::string> StrListDIG;
    std::vector<std::string> StrListAN;
    void ClearChannelLists();

private:
    AppContext& ctx_;
};

}  // namespace rq
