#include "platform/widgets/ComTerminal.h"

#include "platform/qt/TextCodec.h"

namespace rq {

ComTerminal::ComTerminal(QWidget* parent) : QPlainTextEdit(parent) { setReadOnly(true); }

void ComTerminal::write(std::string_view text) { insertPlainText(toQString(text)); }

void ComTerminal::clear() { QPlainTextEdit::clear(); }

void ComTerminal::setFontPointSize(int pt)
{
    QFont f = font();
    f.setPointSize(pt);
    setFont(f);
}

std::string ComTerminal::plainText() const { return fromQString(toPlainText()); }

}  // namespace rq
