// The FLink window (filled in with its own features).
#pragma once
#include <QDialog>

#include "app/AppContext.h"

namespace rq {

class TFLink : public QDialog {
    Q_OBJECT
public:
    explicit TFLink(AppContext& ctx, QWidget* parent = nullptr);

private:
    AppContext& ctx_;
};

}  // namespace rq
