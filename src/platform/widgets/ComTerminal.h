// TEMPORARY stand-in for the VT100 terminal widget (replaced by the real one).
#pragma once
#include <QPlainTextEdit>
#include <functional>
#include <string_view>

#include "platform/ComPort.h"
#include "platform/TerminalOut.h"

namespace rq {

class ComTerminal : public QPlainTextEdit, public TerminalOut, public PortReceiver {
    Q_OBJECT
public:
    explicit ComTerminal(QWidget* parent = nullptr);
    void setColour(Rgb colour) override { colour_ = colour; }
    void write(std::string_view text) override;
    void clear() override;
    void receive(std::string_view block) override { write(block); }
    void setColumns(int c) { columns_ = c; }
    int columns() const { return columns_; }
    void setRows(int r) { rows_ = r; }
    int rows() const { return rows_; }
    void setFontPointSize(int pt);
    int fontPointSize() const { return font().pointSize(); }
    std::function<void(std::string_view)> onSend;
    std::string plainText() const;

private:
    Rgb colour_ = PlainColour;
    int columns_ = 90;
    int rows_ = 25;
};

}  // namespace rq
