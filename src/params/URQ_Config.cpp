#include "params/URQ_Config.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <map>
#include <utility>

#include "main/UMain.h"
#include "monitor/UDebug.h"
#include "ui_FDebug.h"
#include "params/ParamExchange.h"
#include "params/ParamFileCommands.h"
#include "platform/qt/TextCodec.h"
#include "platform/widgets/ArrowIndicator.h"
#include "platform/widgets/CheckGroup.h"
#include "platform/widgets/SpectrumBars.h"
#include "platform/widgets/UserLed.h"
#include "platform/widgets/ValueComboBox.h"
#include "ui_FRQ_Config.h"

namespace rq {

namespace {

// Placement of the value boxes on their pages: one row per box under the page's heading.
constexpr int RowTop = 60;
constexpr int RowStep = 30;
constexpr int RowHeight = 28;
constexpr int LabelLeft = 16;
constexpr int LabelWidth = 170;
constexpr int BoxLeft = 190;
constexpr int BoxWidth = 72;
constexpr int BoxHeight = 22;
constexpr int NoteLeft = BoxLeft + BoxWidth + 8;
constexpr int NoteWidth = 270;
constexpr int NoteGap = 4;

// On the page "Sonstiges" the two boxes for a lost signal stand under their own heading, the
// emergency time first.
constexpr std::string_view SignalLostPage = "Sonstiges";
constexpr std::array<std::string_view, 2> SignalLostBoxes = {"CBRxTimeout", "CBNotSchub"};
constexpr std::string_view SignalLostHeading = "Bei Empfangsverlust: (sender signal lost):";
// The hint beside CBExternalControl.
constexpr std::string_view ExternalControlBox = "CBExternalControl";
constexpr std::string_view ExternalControlNote = "0 = off";

// A label text of the layout: its "\r\n" line breaks as the widgets write them.
QString LayoutText(std::string_view cp1252)
{
    QString s = toQString(cp1252);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// The page is the label's parent and deletes it; the returned pointer is not an owning one.
QLabel* RowLabel(QWidget* page, const QString& text, int x, int y, int width, const QString& name)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(name);
    l->setGeometry(x, y, width, RowHeight);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

} // namespace

TFRQ_Config::TFRQ_Config(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui_(std::make_unique<Ui::FRQ_Config>())
{
    ctx_.FRQ_Config = this;
    ui_->setupUi(this);
    setFixedSize(552, 480);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    Ui::FRQ_Config& u = *ui_;
    // The label lies behind the page control and shows whenever the pages are hidden.
    u.LNoData->lower();
    // The page "Ausrichtung" is never shown.
    u.PageControl1->setTabVisible(u.PageControl1->indexOf(u.TSAusrichtung), false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(ParamReadTimeoutMs);

    for (std::size_t i = 0; i < LoopArrowNames.size(); ++i)
        loops_[i] = findChild<ArrowIndicator*>(QString::fromLatin1(LoopArrowNames[i].data(), LoopArrowNames[i].size()));
    for (int bit = 0; bit < 8; ++bit) {
        j16_[static_cast<std::size_t>(bit)] = findChild<UserLed*>(QStringLiteral("J16_%1").arg(bit));
        j17_[static_cast<std::size_t>(bit)] = findChild<UserLed*>(QStringLiteral("J17_%1").arg(bit));
    }

    buildValueBoxes();
    writeControls(ParamControlValues::FromLayout());

    auto guard = [this](auto handler) { return [this, handler](auto&&...) { ctx_.guarded(handler); }; };
    connect(u.RQ_ReadParam, &QPushButton::clicked, this, guard([this] { RQ_ReadParamClick(); }));
    connect(u.RQ_WriteParam, &QPushButton::clicked, this, guard([this] { RQ_WriteParamClick(); }));
    connect(u.BParamLoad, &QPushButton::clicked, this, guard([this] { BParamLoadClick(); }));
    connect(u.BParamSave, &QPushButton::clicked, this, guard([this] { BParamSaveClick(); }));
    connect(u.BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));
    for (ArrowIndicator* a : loops_)
        connect(a, &ArrowIndicator::clicked, this, [this, a] { ctx_.guarded([this, a] { LoopUpClick(a); }); });
    for (int bit = 0; bit < 8; ++bit) {
        connect(j16_[static_cast<std::size_t>(bit)], &UserLed::clicked, this,
                [this, bit] { ctx_.guarded([this, bit] { ledClick(BitmaskRow::J16, bit); }); });
        connect(j17_[static_cast<std::size_t>(bit)], &UserLed::clicked, this,
                [this, bit] { ctx_.guarded([this, bit] { ledClick(BitmaskRow::J17, bit); }); });
    }
    connect(box(ParamControlTable::J16BitmaskEntry), &QComboBox::editTextChanged, this, [this] {
        if (!writing_)
            ctx_.guarded([this] { CB_J16_BitmaskChange(); });
    });
    connect(box(ParamControlTable::J17BitmaskEntry), &QComboBox::editTextChanged, this, [this] {
        if (!writing_)
            ctx_.guarded([this] { CB_J17_BitmaskChange(); });
    });
    connect(u.PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui_->PageControl1->widget(index) == ui_->TabSheet13)
            ctx_.guarded([this] { TabSheet13Show(); });
    });

    if (ctx_.FMain) {
        FrameReader& reader = ctx_.FMain->Reader();
        reader.SetHandler(RxChannelsReply,
                          [this](std::uint8_t, std::span<const std::uint8_t> payload) { ReceiveRxChannels(payload); });
        for (const char letter : ParamSetReplies)
            reader.SetHandler(letter, [this](std::uint8_t set, std::span<const std::uint8_t> payload) {
                ParamSetArrived(set, payload);
            });
    }
}

// The reader's handlers capture this window, so they are replaced by empty ones before it goes. A
// main window that ends first must have cleared ctx_.FMain by then.
TFRQ_Config::~TFRQ_Config()
{
    if (ctx_.FMain) {
        FrameReader& reader = ctx_.FMain->Reader();
        reader.SetHandler(RxChannelsReply, {});
        for (const char letter : ParamSetReplies)
            reader.SetHandler(letter, {});
    }
    // Cleared just while it still points here, so a newer window's entry stays.
    if (ctx_.FRQ_Config == this)
        ctx_.FRQ_Config = nullptr;
}

void TFRQ_Config::buildValueBoxes()
{
    std::map<QString, QWidget*> pages;
    for (int i = 0; i < ui_->PageControl1->count(); ++i)
        pages[ui_->PageControl1->tabText(i)] = ui_->PageControl1->widget(i);

    std::map<QWidget*, int> rows; // next free row per page
    auto place = [&](std::size_t i, QWidget* page) {
        const ParamControlEntry& e = ParamControlTable::Entries()[i];
        const QString name = QString::fromLatin1(e.box.data(), static_cast<int>(e.box.size()));
        const int y = RowTop + RowStep * rows[page]++;
        auto* cb = new ValueComboBox(page);
        cb->setObjectName(name);
        cb->setGeometry(BoxLeft, y + (RowHeight - BoxHeight) / 2, BoxWidth, BoxHeight);
        if (e.maxLength > 0)
            cb->lineEdit()->setMaxLength(static_cast<int>(e.maxLength));
        if (!e.label.empty())
            RowLabel(page, LayoutText(e.label), LabelLeft, y, LabelWidth, QStringLiteral("L") + name);
        const std::string_view note = e.box == ExternalControlBox ? ExternalControlNote : e.note;
        if (!note.empty()) {
            QLabel* n = RowLabel(page, LayoutText(note), NoteLeft, y, NoteWidth, QStringLiteral("N") + name);
            // A note ends before any control of the form in its row (the output LEDs beside the
            // bitmask boxes), so that it never covers one.
            for (QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (other != n && other->geometry().intersects(n->geometry()) && other->x() > NoteLeft)
                    n->resize(std::max(0, other->x() - NoteGap - NoteLeft), n->height());
        }
        // CBAusrichtung only carries its byte back; every other box filters keys and checks its exit.
        if (i != ParamControlTable::AusrichtungEntry) {
            cb->installEventFilter(this);
            cb->lineEdit()->installEventFilter(this);
            connect(cb->lineEdit(), &QLineEdit::textEdited, this, [this, i] { enteredByUser_[i] = true; });
        }
        boxes_[i] = cb;
    };

    std::size_t entered = 0;
    const auto& entries = ParamControlTable::Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto page = pages.find(LayoutText(entries[i].page));
        const bool signalLost =
            entries[i].page == SignalLostPage &&
            std::find(SignalLostBoxes.begin(), SignalLostBoxes.end(), entries[i].box) != SignalLostBoxes.end();
        if (page == pages.end() || signalLost)
            continue;
        place(i, page->second);
        ++entered;
    }
    if (const auto page = pages.find(LayoutText(SignalLostPage)); page != pages.end()) {
        const int y = RowTop + RowStep * rows[page->second]++;
        RowLabel(page->second, LayoutText(SignalLostHeading), LabelLeft, y + 4, 400, QStringLiteral("LSignalLost"));
        for (const std::string_view name : SignalLostBoxes)
            if (const auto i = ParamControlTable::IndexOf(name)) {
                place(*i, page->second);
                ++entered;
            }
    }
    // A box without its page would be missing from every conversion: the table check reports it.
    for (ValueComboBox*& cb : boxes_)
        if (!cb) {
            cb = new ValueComboBox(this);
            cb->hide();
        }
    if (const auto m = ParamControlTable::CheckCount(entered))
        Show(*ctx_.dialogs, *m);
}

// ---- controls and values ----

ValueBox TFRQ_Config::boxValue(std::size_t entry) const
{
    // In a choice box the selection is derived from the text and not from the widget's index:
    // exact text of the second list entry gives 1, while "120" gives -1.
    const ValueComboBox* cb = boxes_[entry];
    ValueBox v;
    v.kind = cb->isSimple() ? ValueBoxKind::Number : ValueBoxKind::Choice;
    v.text = fromQString(cb->currentText());
    // A list entry counts as selected while the box shows its text.
    v.selected = cb->isSimple() ? -1 : cb->findText(cb->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return v;
}

void TFRQ_Config::setBoxValue(std::size_t entry, const ValueBox& value)
{
    // A box that already shows the value is left alone: rewriting the box being typed in would move
    // its cursor to the end on every key.
    ValueComboBox* cb = boxes_[entry];
    if (boxValue(entry) == value && (value.kind == ValueBoxKind::Number || cb->count() > 0))
        return;
    const bool was = writing_;
    writing_ = true;
    if (value.kind == ValueBoxKind::Number) {
        if (cb->count() > 0)
            cb->clear();
        cb->setSimple(true);
    } else {
        if (cb->count() == 0)
            for (const std::string_view t : PotiEntryTexts)
                cb->addItem(toQString(t));
        cb->setSimple(false);
    }
    if (value.selected >= 0 && value.selected < cb->count()) {
        cb->setCurrentIndex(value.selected);
    } else {
        cb->setCurrentIndex(-1);
        cb->setEditText(toQString(value.text));
    }
    writing_ = was;
}

// Takes a fresh copy of all the widgets; changes to it show up once writeControls is called with
// it.
ParamControlValues TFRQ_Config::readControls() const
{
    const Ui::FRQ_Config& u = *ui_;
    ParamControlValues v;
    // A channel whose spin edit is not found stays 0 in the copy.
    for (std::size_t i = 0; i < ChannelSpinNames.size(); ++i)
        if (const auto* s = findChild<QSpinBox*>(
                QString::fromLatin1(ChannelSpinNames[i].data(), static_cast<int>(ChannelSpinNames[i].size()))))
            v.channels[i] = s->value();
    for (int i = 0; i < 8; ++i)
        v.globalConfig[static_cast<std::size_t>(i)] = u.CBGlobalConfig->isItemChecked(i);
    v.servoNickInvert = u.ChkServoNickInvert->isChecked();
    for (std::size_t i = 0; i < loops_.size(); ++i)
        v.loops[i] = loops_[i]->isLit();
    v.name = fromQString(u.EName->text());
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        v.boxes[i] = boxValue(i);
    for (std::size_t bit = 0; bit < 8; ++bit) {
        v.j16Leds[bit] = j16_[bit]->isLit();
        v.j17Leds[bit] = j17_[bit]->isLit();
    }
    v.paramSet = u.SE_ParamSet->value();
    v.caption = fromQString(windowTitle());
    return v;
}

void TFRQ_Config::writeControls(const ParamControlValues& v)
{
    Ui::FRQ_Config& u = *ui_;
    const bool was = writing_;
    writing_ = true;
    for (std::size_t i = 0; i < ChannelSpinNames.size(); ++i)
        if (auto* s = findChild<QSpinBox*>(
                QString::fromLatin1(ChannelSpinNames[i].data(), static_cast<int>(ChannelSpinNames[i].size()))))
            s->setValue(ClampChannel(v.channels[i]));
    for (int i = 0; i < 8; ++i)
        u.CBGlobalConfig->setItemChecked(i, v.globalConfig[static_cast<std::size_t>(i)]);
    u.ChkServoNickInvert->setChecked(v.servoNickInvert);
    for (std::size_t i = 0; i < loops_.size(); ++i)
        loops_[i]->setLit(v.loops[i]);
    if (const QString name = toQString(v.name); u.EName->text() != name)
        u.EName->setText(name);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        setBoxValue(i, v.boxes[i]);
    for (std::size_t bit = 0; bit < 8; ++bit) {
        j16_[bit]->setLit(v.j16Leds[bit]);
        j17_[bit]->setLit(v.j17Leds[bit]);
    }
    u.SE_ParamSet->setValue(v.paramSet);
    setWindowTitle(toQString(v.caption));
    writing_ = was;
}

// ---- the monitor ----

// The monitor's poll timer and bus address; without a monitor there is no poll to switch and the
// address is 0.
void TFRQ_Config::setMonitorPoll(bool on)
{
    QTimer* poll = ctx_.FDebug ? ctx_.FDebug->Timer1 : nullptr;
    if (!poll)
        return;
    // Stopping twice does no harm, but start on a running QTimer would begin its interval anew,
    // hence the test before it.
    if (!on)
        poll->stop();
    else if (!poll->isActive())
        poll->start();
}

std::uint8_t TFRQ_Config::monitorAddress() const
{
    return ctx_.FDebug ? static_cast<std::uint8_t>(ctx_.FDebug->ui().SEAdresse->value()) : 0;
}

// All requests go to the address set in the monitor. Without a main window the request is dropped
// and the caller is not told.
void TFRQ_Config::send(std::uint8_t command, unsigned length, const std::uint8_t* data)
{
    if (ctx_.FMain)
        ctx_.FMain->SendFrame(command, monitorAddress(), length, data);
}

// ---- showing and closing ----

void TFRQ_Config::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is no new showing. The show handler waits while handling events,
    // so it runs from the event loop: a modal loop is then already running and a close inside the
    // wait ends it.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed again before this queued call runs.
            if (isVisible())
                ctx_.guarded([this] { FormShow(); });
        });
}

// Prepares the window and asks for the set in use. Timer1 is not started here, so a controller
// that does not answer leaves the pages hidden without an error box.
void TFRQ_Config::FormShow()
{
    Ui::FRQ_Config& u = *ui_;
    // The pages stay hidden until ParamSetArrived shows them, and LNoData is seen meanwhile. With
    // "/no_rq" as the first argument they are not hidden, so parameter files can be edited with no
    // controller.
    if (ctx_.arguments.empty() || ctx_.arguments.front() != "/no_rq")
        u.PageControl1->hide();
    u.PageControl1->setCurrentWidget(u.TSConfiguration);
    const ParamRequest current = ReadParamSetRequest(CurrentParamSet);
    send(current.command, current.length, current.data.data());
    // Read and written back before the wait below. The reply can arrive during that wait, and
    // writing the older copy afterwards would cover the new set.
    ParamControlValues v = readControls();
    SettleBoxKinds(v);
    writeControls(v);
    ctx_.pump->delay(ParamRequestWaitMs);
    setMonitorPoll(true);
}

// Accepting, rejecting and closing a QDialog all end in done, so FormClose runs for each of them.
void TFRQ_Config::done(int result)
{
    ctx_.guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFRQ_Config::FormClose()
{
    // With the pages hidden, the next showing starts with LNoData again until a set arrives.
    ui_->PageControl1->hide();
}

// ---- the set on the controller ----

void TFRQ_Config::RQ_ReadParamClick()
{
    Ui::FRQ_Config& u = *ui_;
    // Taken before the wait, because a set that arrives during it changes SE_ParamSet.
    const int n = u.SE_ParamSet->value();
    // The monitor's poll pauses from before the first wait until after the second, so it sends no
    // request of its own around this one.
    setMonitorPoll(false);
    ctx_.pump->delay(ParamRequestWaitMs);
    // The disabled pages also serve as the mark that a read is pending; ParamSetArrived clears it
    // and Timer1Timer tests it.
    u.PageControl1->setEnabled(false);
    const ParamRequest r = ReadParamSetRequest(static_cast<std::uint8_t>(n));
    send(r.command, r.length, r.data.data());
    // A read while one waits keeps the first read's second running.
    if (!Timer1->isActive())
        Timer1->start();
    ctx_.pump->delay(ParamRequestWaitMs);
    setMonitorPoll(true);
}

void TFRQ_Config::Timer1Timer()
{
    // A QTimer repeats by default, so it is stopped here to fire once per read. An arriving set
    // does not stop it; it simply runs out.
    Timer1->stop();
    // Enabled pages mean that a set came in time. The test goes up to this window and leaves out
    // the window's own state, so a window that is itself disabled does not look like a missing
    // reply.
    if (ui_->PageControl1->isEnabledTo(this))
        return;
    Show(*ctx_.dialogs, ParamReadTimeoutMessage());
    // After the error the pages can be used again with the values they had before the read.
    ui_->PageControl1->setEnabled(true);
}

void TFRQ_Config::CheckDependentFlags()
{
    ParamControlValues v = readControls();
    // The rq:: is needed, since the plain name would find this member function and not the rule.
    rq::CheckDependentFlags(v, *ctx_.dialogs);
    writeControls(v);
}

// Brings record_ up to date from the controls and sends it as the set number shown. A box with a
// faulty text is reported, but the write goes on with the byte the record already had. No reply is
// awaited, so Timer1 stays out of it.
void TFRQ_Config::RQ_WriteParamClick()
{
    CheckDependentFlags();
    // Reads the widgets again, so that changes CheckDependentFlags has written back are included.
    for (const ParamMessage& m : ControlsToRecord(readControls(), record_))
        Show(*ctx_.dialogs, m);
    const ParamWrite w = WriteParamSetRequest(ui_->SE_ParamSet->value(), record_);
    // A refused set number stops the sending, yet record_ has already taken the controls' values.
    if (w.refusal) {
        Show(*ctx_.dialogs, *w.refusal);
        return;
    }
    if (!w.request)
        return;
    setMonitorPoll(false);
    ctx_.pump->delay(ParamRequestWaitMs);
    send(w.request->command, w.request->length, w.request->data.data());
    ctx_.pump->delay(ParamRequestWaitMs);
    setMonitorPoll(true);
}

void TFRQ_Config::ReceiveParamSet(std::span<const std::uint8_t> payload)
{
    if (!TakeParamSet(payload, record_))
        return;
    ParamControlValues v = readControls();
    RecordToControls(record_, v);
    writeControls(v);
}

void TFRQ_Config::ParamSetArrived(int set, std::span<const std::uint8_t> payload)
{
    // A reply too short for a set is a bad one: the window keeps what it shows, a read times out.
    if (!HoldsParamSet(payload))
        return;
    ui_->SE_ParamSet->setValue(set);
    ReceiveParamSet(payload);
    ui_->PageControl1->show();
    ui_->PageControl1->setEnabled(true);
    CB_J16_BitmaskChange();
    CB_J17_BitmaskChange();
}

// ---- receiver bars, loop arrows, output LEDs ----

void TFRQ_Config::ReceiveRxChannels(std::span<const std::uint8_t> payload)
{
    if (!isVisible())
        return;
    const auto channels = DecodeRxChannels(payload);
    for (std::size_t k = 0; k < channels.size(); ++k)
        ui_->RxChannels->setPosition(static_cast<int>(k), channels[k]);
}

// Serves all four arrows, despite its name. It toggles the display alone; the record follows when
// ControlsToRecord runs.
void TFRQ_Config::LoopUpClick(ArrowIndicator* arrow)
{
    arrow->setLit(!arrow->isLit());
}

// writeControls sets the bitmask box again, but with writing_ on, so this does not call itself.
void TFRQ_Config::bitmaskChange(BitmaskRow row)
{
    ParamControlValues v = readControls();
    BitmaskChange(v, row);
    writeControls(v);
}

void TFRQ_Config::CB_J16_BitmaskChange()
{
    bitmaskChange(BitmaskRow::J16);
}

void TFRQ_Config::CB_J17_BitmaskChange()
{
    bitmaskChange(BitmaskRow::J17);
}

void TFRQ_Config::ledClick(BitmaskRow row, int bit)
{
    ParamControlValues v = readControls();
    const auto error = BitmaskLedClick(v, row, bit);
    // The controls are written back before the error is shown, so the window is up to date while
    // the message stands.
    writeControls(v);
    if (error)
        ctx_.showException(*error);
}

// Brings both LED rows in line with their boxes each time this page becomes the current one.
void TFRQ_Config::TabSheet13Show()
{
    CB_J16_BitmaskChange();
    CB_J17_BitmaskChange();
}

// ---- parameter files ----

void TFRQ_Config::BParamSaveClick()
{
    ParamControlValues v = readControls();
    const auto error = RunParamSave(v, record_, *ctx_.dialogs);
    // Done after a cancelled or failed save as well, so that changes made through the two
    // questions stay visible.
    writeControls(v);
    if (error)
        ctx_.showException(*error);
}

void TFRQ_Config::BParamLoadClick()
{
    ParamControlValues v = readControls();
    // After a refused or unreadable file v is still the copy read above, and writing it back
    // leaves the controls as they were.
    RunParamLoad(v, record_, *ctx_.dialogs);
    writeControls(v);
}

// ---- key filter and exit rule of the value boxes ----

bool TFRQ_Config::eventFilter(QObject* watched, QEvent* event)
{
    // A click into a box's edit field enters the box, also when it already has the focus.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto it = std::find_if(boxes_.begin(), boxes_.end(),
                                     [watched](const ValueComboBox* b) { return b && b->lineEdit() == watched; });
        if (it != boxes_.end())
            enteredByUser_[static_cast<std::size_t>(it - boxes_.begin())] = true;
        return false;
    }
    auto* cb = qobject_cast<ValueComboBox*>(watched);
    const auto it = std::find(boxes_.begin(), boxes_.end(), cb);
    if (!cb || it == boxes_.end())
        return QDialog::eventFilter(watched, event);
    const auto entry = static_cast<std::size_t>(it - boxes_.begin());

    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that type nothing, and the dialog's own keys, are not typed characters.
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
        // Only a printable character is typed; control characters (Delete, Ctrl+A, Ctrl+V ...) are
        // editing keys and work as usual.
        if (key->text().isEmpty() || !key->text().front().isPrint())
            return false;
        const std::string typed = fromQString(key->text().left(1));
        return CBStick_PKeyPress(typed.empty() ? '\0' : typed.front()) == '\0';
    }
    if (event->type() == QEvent::FocusIn) {
        // A focus that the window moves on its own (a page switch takes it from the page being hidden
        // into this box) is no entering by the user; a window coming back or a closed list keeps what
        // the box had.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::OtherFocusReason)
            enteredByUser_[entry] = false;
        else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            enteredByUser_[entry] = true;
    }
    if (event->type() == QEvent::FocusOut) {
        // Opening the list or switching to another window is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // A box the user neither entered nor edited keeps its text, such as a bitmask that the LEDs
        // set to 251..255.
        if (!std::exchange(enteredByUser_[entry], false))
            return false;
        ctx_.guarded([this, entry] {
            ValueBox v = boxValue(entry);
            const ValueBox before = v;
            CBStick_PExit(v);
            if (v == before)
                return;
            setBoxValue(entry, v);
            // The LEDs mirror their bitmask box, also after the exit rule corrected it.
            if (entry == ParamControlTable::J16BitmaskEntry)
                CB_J16_BitmaskChange();
            else if (entry == ParamControlTable::J17BitmaskEntry)
                CB_J17_BitmaskChange();
        });
    }
    return false;
}

} // namespace rq
