// HostLookup on QHostInfo.
#pragma once
#include <QHostInfo>
#include <QObject>

#include "platform/HostLookup.h"

namespace rq {

class QtHostLookup : public QObject, public HostLookup {
public:
    QtHostLookup() = default;
    // A pending lookup is dropped without its completion.
    ~QtHostLookup() override;

    bool start(const std::string& host, Done done) override;
    void cancel() override;
    bool pending() const override { return static_cast<bool>(done_); }

private:
    void finished(const QHostInfo& info);

    int id_ = -1;
    Done done_;
};

}  // namespace rq
