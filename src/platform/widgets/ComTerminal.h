// The VT100/ANSI terminal widget: paints a TerminalScreen with scroll-back, sends typed keys out.
#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <QRawFont>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ComPort.h"
#include "platform/TerminalOut.h"
#include "platform/TerminalScreen.h"

class QPainter;

namespace rq {

class ComTerminal : public QAbstractScrollArea, public TerminalOut, public PortReceiver {
    Q_OBJECT
public:
    // Received data and program text only mark the view dirty; it repaints at most this often.
    static constexpr int RepaintIntervalMs = 33;
    static constexpr int DefaultFontPointSize = 10;
    static constexpr const char* PreferredFontFamily = "Courier New";

    explicit ComTerminal(QWidget* parent = nullptr);

    // TerminalOut: program text, interpreted exactly like received data.
    void setColour(Rgb colour) override;
    void write(std::string_view text) override;
    void clear() override;
    // PortReceiver: every block the port receives while the terminal is attached.
    void receive(std::string_view block) override;

    void setColumns(int columns);
    int columns() const { return screen_.columns(); }
    void setRows(int rows);
    int rows() const { return screen_.rows(); }
    // The terminal's own font ("Courier New" or the system's fixed font) in this size; it also
    // becomes the widget's font(). A font set from outside is not used for the cells.
    void setFontPointSize(int points);
    // The same font at the largest pixel size whose lines are at most this many pixels high, so that
    // a given number of rows fits the widget whatever fonts the system has.
    void setFontLineHeight(int pixels);
    int fontPointSize() const { return font_.pointSize(); }
    QSize cellSize() const { return {cellWidth_, cellHeight_}; }

    // Paints pending changes at once, without waiting for the repaint timer.
    void repaintNow();

    const TerminalScreen& screen() const { return screen_; }

    // Each typed character as Windows-1252 bytes, one call per character (a cursor key's VT100
    // code is one call); the owner sends them to the port when it is open. No local echo.
    std::function<void(std::string_view bytes)> onSend;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void contentChanged();
    void applyChanges();
    void updateScrollBar();
    void updateFont(const QFont& font);
    int visibleLines() const;
    void sendText(const QString& text);
    void sendBytes(std::string_view bytes);
    quint32 glyphFor(char32_t ch) const;
    void paintLine(QPainter& painter, const TerminalCell* cells, int y);

    TerminalScreen screen_;
    QTimer repaintTimer_;
    QFont font_;
    QRawFont rawFont_;
    std::array<quint32, 256> latinGlyphs_{};  // glyph of each code point below 256
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int ascent_ = 12;
    // Line number (counted from the first line ever) of list line 0 at the last scroll bar update.
    std::int64_t lineBase_ = 0;
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
};

}  // namespace rq
