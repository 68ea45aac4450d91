// The FUpdate window (filled in with its own features).
#pragma once
#include <QDialog>

#include "app/AppContext.h"

namespace rq {

class TFUpdate : public QDialog {
    Q_OBJECT
public:
    explicit TFUpdate(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace rq
