#include "versions/UUpdate.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "main/UMain.h"
#include "platform/Cp1252.h"
#include "platform/qt/ProgramFolder.h"
#include "platform/qt/QtHostLookup.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/TextCodec.h"
#include "ui_FUpdate.h"
#include "versions/DownloadNames.h"
#include "versions/DownloadReport.h"

namespace rq {

namespace {

constexpr const char* kStartCaption = "Online-Versions";
constexpr const char* kNoPreviousData = "No previous version-data found. Please press 'Update'-Button...";
constexpr const char* kLookupFailed = "Error!";
constexpr const char* kGettingData = "Getting version data...";
constexpr const char* kFetchFailed = "Error while getting version informations.";
constexpr int kRowHeight = 17;

std::string resolveProgramFolder(const AppContext& ctx)
{
    if (!ctx.programFolder.empty())
        return ctx.programFolder;
    return ProgramFolder();
}

// "Courier New" where it is installed, else the system's fixed-pitch font; sizes in pixels.
QFont courierFont(int pixels, bool bold)
{
    QString family = QStringLiteral("Courier New");
    if (!QFontDatabase::hasFamily(family))
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont f(family);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A line without blanks gives the memo's line breaking no place to break, and laying it out then
// takes time that grows with the square of its length (minutes for a few megabytes). In such a run a
// zero-width space every few characters is a place to break that shows nothing; ordinary text is
// left as it is.
constexpr char16_t BreakHint = 0x200B;
constexpr qsizetype LongRun = 256;   // a run of more characters without a blank gets the hints
constexpr qsizetype HintEvery = 8;  // a wrapped line ends at most this many characters early

QString withBreakHints(const QString& text)
{
    if (text.size() <= LongRun)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / HintEvery);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - i > LongRun) {
            for (qsizetype k = i; k < end; k += HintEvery) {
                if (k > i)
                    out += QChar(BreakHint);
                out += QStringView(text).mid(k, std::min(HintEvery, end - k));
            }
        } else {
            out += QStringView(text).mid(i, end - i);
        }
        i = end;
        while (i < text.size() && text[i].isSpace())
            out += text[i++];
    }
    return out;
}

}  // namespace

// Hands the HTTP client's document events to the window's receive handlers.
class TFUpdate::Receiver : public HttpReceiver {
public:
    // The window owns its Receiver, so the reference stays valid for the Receiver's whole life.
    explicit Receiver(TFUpdate& w) : w_(w) {}
    bool docBegin(const HttpDocument& doc) override { return w_.HttpCli1DocBegin(doc); }
    bool docData(std::string_view block) override { return w_.HttpCli1DocData(block); }
    void docEnd() override { w_.HttpCli1DocEnd(); }

private:
    TFUpdate& w_;
};

TFUpdate::TFUpdate(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui_(std::make_unique<Ui::FUpdate>()), receiver_(std::make_unique<Receiver>(*this)),
      programFolder_(resolveProgramFolder(ctx)),
      store_(QDir(QString::fromStdString(programFolder_)).filePath(DownloadsFolderName).toStdString())
{
    ctx_.FUpdate = this;
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FUpdate"));
    // A tool window of fixed size; the window font is not scaled with the screen's font size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(739, 577);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(13);
    setFont(windowFont);
    setCaption(kStartCaption);

    http_ = ctx_.makeHttpClient ? ctx_.makeHttpClient() : std::make_unique<QtHttpClient>(*ctx_.pump);
    lookup_ = ctx_.makeHostLookup ? ctx_.makeHostLookup() : std::make_unique<QtHostLookup>();

    Ui::FUpdate& u = *ui_;
    // The gradient's end colour is white; the colours are swapped, so it runs from the start
    // colour on the right to white on the left.
    u.VrGradient1->setStyleSheet(
        QStringLiteral("QFrame#VrGradient1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, "
                       "stop:1 rgb(128, 128, 255)); }"));
    // The buttons' pictures are the style's standard icons (a disabled look comes with them).
    u.BCheckForUpdates->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    u.BDownload->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    u.SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* b : {u.BCheckForUpdates, u.BDownload, u.SpeedButton1})
        b->setIconSize(QSize(20, 20));

    u.LBVersions->setFont(courierFont(15, true));
    u.Tabs->setFont(courierFont(15, true));
    u.Tabs->setShape(QTabBar::RoundedSouth);
    u.Tabs->setDrawBase(false);
    u.Tabs->setExpanding(false);
    u.Tabs->setUsesScrollButtons(true);
    u.Tabs->setAutoFillBackground(true);
    u.Tabs->setStyleSheet(QStringLiteral(
        "QTabBar { background: rgb(128, 128, 128); }"
        "QTabBar::tab { background: rgb(192, 192, 192); color: black; border: 1px solid black; border-top: none;"
        " padding: 0px 6px; height: 19px; margin-right: -1px; }"
        "QTabBar::tab:selected { background: white; }"));
    u.MText->setFont(courierFont(15, false));
    QPalette memo = u.MText->palette();
    memo.setColor(QPalette::Base, QColor(206, 255, 206));
    memo.setColor(QPalette::Text, Qt::black);
    u.MText->setPalette(memo);

    connect(u.BCheckForUpdates, &QToolButton::clicked, this,
            [this] { ctx_.guarded([this] { BCheckForUpdatesClick(); }); });
    connect(u.BDownload, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { BDownloadClick(); }); });
    connect(u.SpeedButton1, &QToolButton::clicked, this, [this] { ctx_.guarded([this] { SpeedButton1Click(); }); });
    connect(u.Tabs, &QTabBar::currentChanged, this, [this](int i) { ctx_.guarded([this, i] { TabsChange(i); }); });
    // A row is selected by a click (also on the selected row) or by the arrow keys.
    connect(u.LBVersions, &QListWidget::currentRowChanged, this,
            [this](int) { ctx_.guarded([this] { LBVersionsClick(); }); });
    // The release that ends a double click reports a click too; it must not put the entry's
    // description over the download's report (it may come during the download or after it).
    connect(u.LBVersions, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (std::exchange(doubleClickRelease_, false))
            return;
        ctx_.guarded([this] { LBVersionsClick(); });
    });
    connect(u.LBVersions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        doubleClickRelease_ = true;
        ctx_.guarded([this] { BDownloadClick(); });
    });
    u.LBVersions->installEventFilter(this);
    u.LBVersions->viewport()->installEventFilter(this);

    // A failure to create the folder is not reported: the first download then fails.
    store_.createFolder();
    settings_.load(*ctx_.settings);
}

TFUpdate::~TFUpdate()
{
    ui_->LBVersions->removeEventFilter(this);
    ui_->LBVersions->viewport()->removeEventFilter(this);
    http_->abort();
}

// ---- memo and caption ----

void TFUpdate::addLine(const std::string& line)
{
    QTextCursor c(ui_->MText->document());
    c.movePosition(QTextCursor::End);
    if (memoLineCount_ > 0)
        c.insertBlock();
    c.insertText(withBreakHints(toQString(line)));
    ++memoLineCount_;
}

void TFUpdate::addLines(const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        addLine(l);
}

void TFUpdate::clearMemo()
{
    ui_->MText->clear();
    memoLineCount_ = 0;
}

std::vector<std::string> TFUpdate::memoLines() const
{
    std::vector<std::string> out;
    if (memoLineCount_ == 0)
        return out;
    for (QTextBlock b = ui_->MText->document()->begin(); b.isValid(); b = b.next())
        out.push_back(fromQString(b.text().remove(QChar(BreakHint))));
    return out;
}

void TFUpdate::setCaption(const std::string& text)
{
    caption_ = text;
    setWindowTitle(toQString(caption_));
}

std::string TFUpdate::programFolderText() const
{
    QString folder = QDir::toNativeSeparators(QString::fromStdString(programFolder_));
    // A root folder already ends in a separator and must not get a second one.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return fromQString(folder);
}

// ---- showing and closing ----

void TFUpdate::loadStoredSettings()
{
    settings_.load(*ctx_.settings);
    // The password never leaves the credential store except into this window's memory.
    password_ = ctx_.credentials ? ctx_.credentials->read(HttpPasswordKey).value_or(std::string()) : std::string();
    storedPassword_ = password_;
}

void TFUpdate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Handling them would move the window and load the stored list again.
    if (e->spontaneous())
        return;
    loadStoredSettings();
    // The stored placement; a minimised state is not restored, the modal window would be lost.
    if (settings_.Left >= 0 && settings_.Top >= 0) {
        move(settings_.Left, settings_.Top);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        // Reached when either coordinate is negative, as with the stored default of -1. An
        // available area of 1920 by 1040 at the origin has its centre at (959, 519); less half of
        // 739 by 577, that puts the corner at (590, 231).
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    // Activation: the window becomes the application's active window when it is shown (while it
    // is modal no other window of the program can be activated). Returning to it from a message
    // box or from another program is no activation, so a running download keeps its memo.
    QTimer::singleShot(0, this, [this] { ctx_.guarded([this] { FormActivate(); }); });
}

void TFUpdate::done(int result)
{
    // FormClose must come before QDialog::done, which hides the window. The visibility test keeps
    // a further call on a hidden window from saving again.
    if (isVisible())
        ctx_.guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFUpdate::SpeedButton1Click()
{
    // QDialog turns close() into reject() and so into done(), which runs FormClose; calling
    // FormClose here as well would save twice.
    close();
}

void TFUpdate::FormClose()
{
    // Ending the transfer makes a runGet that is still waiting return without success and discard
    // the partial file.
    http_->abort();
    lookup_->cancel();
    settings_.Left = x();
    settings_.Top = y();
    settings_.WindowState = isMinimized() ? 1 : 0;
    settings_.save(*ctx_.settings);
    // No window edits the password: it is written back only when it changed, so an unreachable
    // store at the show never erases the stored one.
    if (ctx_.credentials && password_ != storedPassword_ && ctx_.credentials->write(HttpPasswordKey, password_))
        storedPassword_ = password_;
}

bool TFUpdate::eventFilter(QObject* watched, QEvent* event)
{
    // A new press starts a new click: a double click whose release went elsewhere is over.
    if (watched == ui_->LBVersions->viewport() && event->type() == QEvent::MouseButtonPress)
        doubleClickRelease_ = false;
    if (watched == ui_->LBVersions && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ctx_.guarded([this] { BDownloadClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the release list ----

bool TFUpdate::busy() const
{
    // Covers both halves of an update, the look-up and the transfer. Input still arrives while
    // runGet waits, so the click handlers test this before they touch httpUrl_ or the memo.
    return lookup_->pending() || http_->busy();
}

void TFUpdate::FormActivate()
{
    if (store_.exists(ReleaseListFileName)) {
        const std::optional<std::string> text = store_.read(ReleaseListFileName, VersionLineList::MaxFileBytes);
        // A file larger than MaxFileBytes ends here too, not only one that cannot be opened.
        if (!text)
            throw std::runtime_error("Cannot open file \"" + Cp1252FromUtf8(store_.pathText(ReleaseListFileName)) +
                                     "\".");
        VersionLines.load(*text);
        BuildTabs();
        return;
    }
    addLine("");
    addLine(kNoPreviousData);
}

void TFUpdate::BCheckForUpdatesClick()
{
    if (busy())
        return;
    clearMemo();
    addLine("Trying to resolve http://" + settings_.ReleaseLookupHost + "...");
    // The update goes on from this callback: Ping1DnsLookupDone starts the fetch when the error is
    // 0. The settings hold the host in Windows-1252, the look-up takes UTF-8.
    lookup_->start(Utf8FromCp1252(settings_.ReleaseLookupHost), [this](int error, const std::string& address) {
        ctx_.guarded([this, error, &address] { Ping1DnsLookupDone(error, address); });
    });
}

void TFUpdate::Ping1DnsLookupDone(int error, const std::string& address)
{
    // The tabs, rows and VersionLines are still those from before the click; only the memo has
    // been cleared.
    if (error != 0) {
        addLine(kLookupFailed);
        return;
    }
    // Only shown: the HTTP client resolves the list's host itself.
    addLine("IP: " + Cp1252FromUtf8(address));
    FetchVersionList();
}

void TFUpdate::FetchVersionList()
{
    httpUrl_ = ReleaseListUrl(settings_.ReleaseListHost);
    {
        const QSignalBlocker block(ui_->LBVersions);
        ui_->LBVersions->clear();
        rowCount_ = 0;
    }
    ui_->BDownload->setEnabled(false);
    addLine(kGettingData);
    // The list is read whole into memory: a larger body is not taken, and the stored copy stays.
    if (!runGet(VersionLineList::MaxFileBytes).ok()) {
        addLine(kFetchFailed);
        if (storeFault_ != StoreFault::None)
            addLines(failureReport(HttpResult{}));
        return;
    }
    clearMemo();
    VersionLines.clear();
    {
        const QSignalBlocker block(ui_->LBVersions);
        ui_->LBVersions->clear();
        rowCount_ = 0;
    }
    // A failure to read the fetched file ends here without a message.
    const std::optional<std::string> text = store_.read(httpDocName_, VersionLineList::MaxFileBytes);
    if (!text)
        return;
    VersionLines.load(*text);
    VersionLines.append(std::string());
    BuildTabs();
}

void TFUpdate::BuildTabs()
{
    // The order of tabNames_ must match the tab bar, as FillEntryList uses the tab's index to find
    // the name.
    tabNames_ = BuildTabNames(VersionLines, userNameStored());
    {
        // Without the block, removing and adding tabs would signal currentChanged and fill the
        // rows for a half-built tab bar.
        const QSignalBlocker block(ui_->Tabs);
        while (ui_->Tabs->count() > 0)
            ui_->Tabs->removeTab(0);
        for (const std::string& name : tabNames_)
            ui_->Tabs->addTab(toQString(name));
        ui_->Tabs->setCurrentIndex(tabNames_.empty() ? -1 : 0);
    }
    // The blocked signals did not report the new current tab, so the rows are filled by a direct
    // call; -1 stands for no tabs and leads to the "no data" line.
    FillEntryList(tabNames_.empty() ? -1 : 0);
}

void TFUpdate::TabsChange(int newTab)
{
    FillEntryList(newTab);
}

void TFUpdate::FillEntryList(int tab)
{
    QListWidget* list = ui_->LBVersions;
    std::vector<EntryRow> rows;
    // The sign is tested before the cast, since -1 would become a huge index.
    if (tab >= 0 && static_cast<std::size_t>(tab) < tabNames_.size())
        rows = EntryRowsOfTab(VersionLines, tabNames_[static_cast<std::size_t>(tab)], userNameStored());
    {
        const QSignalBlocker block(list);
        list->clear();
        clearMemo();
        rowCount_ = 0;
        for (const EntryRow& row : rows) {
            // Constructed with the list as parent, the item adds itself to the list, which owns it
            // and deletes it in clear().
            auto* item = new QListWidgetItem(toQString(row.text), list);
            item->setSizeHint(QSize(0, kRowHeight));
            // In range because EntryRowsOfTab returns at most MaxEntryRows rows. Places from
            // rowCount_ on keep old indexes, which is why selectedRow checks against rowCount_.
            EntryLineTable[static_cast<std::size_t>(rowCount_++)] = row.nameLine;
        }
        if (rowCount_ > 0)
            list->setCurrentRow(0);
    }
    if (rowCount_ > 0) {
        ui_->BDownload->setEnabled(true);
        // Row 0 was selected with signals blocked, so its description has to be written by this
        // call.
        LBVersionsClick();
    } else {
        addLine(NoVersionDataText);
    }
}

int TFUpdate::selectedRow() const
{
    const int row = ui_->LBVersions->currentRow();
    // Qt keeps the current item and the selection apart: a row can be current without being
    // selected, and then it counts as no row.
    const bool selected = ui_->LBVersions->currentItem() && ui_->LBVersions->currentItem()->isSelected();
    return (row >= 0 && row < rowCount_ && selected) ? row : -1;
}

void TFUpdate::LBVersionsClick()
{
    const int row = selectedRow();
    // Without a selected row the memo keeps its text.
    if (row < 0)
        return;
    const std::size_t n = EntryLineTable[static_cast<std::size_t>(row)];
    clearMemo();
    // The scroll bar is off while the description is written.
    ui_->MText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addLines(EntryMemoLines(VersionLines, n));
    ui_->MText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// ---- receiving a document ----

HttpResult TFUpdate::runGet(std::uintmax_t maxBytes)
{
    httpDocName_ = DocumentName(httpUrl_);
    storeFault_ = StoreFault::None;
    receiveLimit_ = maxBytes;
    received_ = 0;
    const std::string url = Utf8FromCp1252(httpUrl_);
    // The list names other hosts too: only the list's own host gets the login.
    const bool login = SendsCredentialsTo(url, Utf8FromCp1252(settings_.ReleaseListHost));
    const HttpRequest request{url, UserAgent, AcceptTypes, login ? settings_.HttpCli1_Username : std::string(),
                              login ? password_ : std::string()};
    HttpResult r = http_->get(request, *receiver_);
    // The received file replaces the stored one only now: a failed or aborted request, or an error
    // page, never destroys a good earlier file.
    if (r.ok()) {
        if (store_.receiving() && !store_.commit()) {
            r.outcome = HttpResult::Outcome::Failed;
            storeFault_ = StoreFault::NotWritten;
        }
    } else {
        store_.discard();
    }
    return r;
}

bool TFUpdate::HttpCli1DocBegin(const HttpDocument& doc)
{
    httpDocName_ = DocumentName(httpUrl_, doc.contentType);
    const DocumentBegin b = receipt_.begin(httpDocName_, doc.contentType);
    if (b.refused) {
        addLine(UnsafeNameText(b.storeName));
        storeFault_ = StoreFault::UnsafeName;
        return false;
    }
    if (b.announce) {
        addLine(DocumentReceipt::DownloadingLine(receipt_.DownloadFileName));
        setCaption(DocumentReceipt::DownloadingCaption(receipt_.DownloadFileName));
    }
    storeName_ = b.storeName;
    if (!store_.begin(b.storeName)) {
        storeFault_ = StoreFault::NotWritten;
        return false;
    }
    return true;
}

bool TFUpdate::HttpCli1DocData(std::string_view block)
{
    if (receipt_.data())
        setCaption(caption_ + "#");
    received_ += block.size();
    if (receiveLimit_ != 0 && received_ > receiveLimit_) {
        storeFault_ = StoreFault::TooLarge;
        return false;
    }
    if (store_.write(block))
        return true;
    storeFault_ = StoreFault::NotWritten;
    return false;
}

std::vector<std::string> TFUpdate::failureReport(const HttpResult& r) const
{
    switch (storeFault_) {
    case StoreFault::UnsafeName:
        return UnsafeNameReport(httpUrl_);
    case StoreFault::NotWritten: {
        // The document came (the status says success): what failed is storing it, and where.
        const int error = store_.error();
        const std::string reason = error != 0 ? Cp1252FromUtf8(std::generic_category().message(error)) : std::string();
        const QString path = QDir::toNativeSeparators(QString::fromStdString(store_.pathText(storeName_)));
        return WriteFailureReport(reason, fromQString(path), httpUrl_);
    }
    case StoreFault::TooLarge:
        return TooLargeListReport(receiveLimit_, httpUrl_);
    case StoreFault::None:
        break;
    }
    return FailureReport(r.status, httpUrl_);
}

void TFUpdate::HttpCli1DocEnd()
{
    store_.end();
}

// ---- downloads ----

void TFUpdate::BDownloadClick()
{
    if (busy())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    const std::size_t n = EntryLineTable[static_cast<std::size_t>(row)];
    httpUrl_ = VersionLines.at(n + EntryLines::FileUrl);
    ui_->BDownload->setEnabled(false);
    receipt_.DocBlockCount = 0;
    clearMemo();
    addLine(ConnectingText);
    const HttpResult r = runGet();
    if (!r.ok()) {
        addLines(failureReport(r));
        return;
    }
    addLine("");
    addLine(FileLine(receipt_.DownloadFileName));
    addLine(LocationLine(programFolderText()));
    addLine(SizeLine(store_.sizeOf(receipt_.DownloadFileName)));
    DownloadRequiredTool();
    ui_->BDownload->setEnabled(true);
    setCaption(FinishedCaption);
}

void TFUpdate::DownloadRequiredTool()
{
    // The selection may have changed during the download.
    const int row = selectedRow();
    if (row < 0)
        return;
    const std::size_t n = EntryLineTable[static_cast<std::size_t>(row)];
    const std::string required = VersionLines.at(n + EntryLines::RequiredVersion);
    const std::string toolUrl = VersionLines.at(n + EntryLines::ToolUrl);
    const std::string toolName = ToolFileName(toolUrl);
    // A name that would leave the Downloads folder is neither looked up there nor fetched.
    const bool nameSafe = toolName.empty() || IsSafeDownloadName(toolName);
    const std::string mainCaption = ctx_.FMain ? fromQString(ctx_.FMain->windowTitle()) : std::string();

    switch (CheckRequiredTool(required, mainCaption, nameSafe && store_.exists(toolName))) {
    case RequiredToolStep::NothingRequired:
        return;
    case RequiredToolStep::AlreadyRunning:
        addLine("");
        addLine(AlreadyRunningText());
        return;
    case RequiredToolStep::AlreadyDownloaded:
        addLine("");
        addLine(AlreadyExistsText(toolName));
        return;
    case RequiredToolStep::Ask:
        break;
    }
    if (!nameSafe) {
        addLine("");
        addLine(UnsafeNameText(toolName));
        return;
    }
    if (ctx_.dialogs->messageBox(ToolQuestionCaption, ToolQuestionText, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;
    httpUrl_ = toolUrl;
    ui_->BDownload->setEnabled(false);
    receipt_.DocBlockCount = 0;
    addLine("");
    const HttpResult r = runGet();
    if (!r.ok()) {
        addLines(failureReport(r));
        return;
    }
    addLine(LocationLine(programFolderText()));
    addLine(SizeLine(store_.sizeOf(httpDocName_)));
    ui_->BDownload->setEnabled(true);
}

}  // namespace rq
