// The FRQ_Config window (filled in with its own features).
#pragma once
#include <QDialog>

#include "app/AppContext.h"

namespace rq {

class TFRQ_Config : public QDialog {
    Q_OBJECT
public:
    explicit TFRQ_Config(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace rq
