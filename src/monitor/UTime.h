// The FTime window (filled in with its own features).
#pragma once
#include <QDialog>

#include "context/AppContext.h"

namespace rq {

class TFTime : public QDialog {
    Q_OBJECT
public:
    explicit TFTime(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace rq
