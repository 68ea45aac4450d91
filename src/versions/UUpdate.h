// The version window: the online release list by board, the selected entry's description, and
// the downloads of an entry's file and of the tool version it requires into the Downloads folder.
#pragma once
#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/AppContext.h"
#include "versions/DocumentReceipt.h"
#include "versions/DownloadStore.h"
#include "versions/ReleaseList.h"
#include "versions/UpdateSettings.h"
#include "versions/VersionLineList.h"

namespace Ui {
class FUpdate;
}

namespace rq {

class TFUpdate : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* UserAgent = "Rotorquadra-Tool";
    static constexpr const char* AcceptTypes =
        "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/pdf, */*";

    explicit TFUpdate(AppContext& ctx, QWidget* parent = nullptr);
    ~TFUpdate() override;

    Ui::FUpdate& ui() { return *ui_; }
    HttpClient& HttpCli1() { return *http_; }
    HostLookup& Ping1() { return *lookup_; }
    DocumentReceipt& Receipt() { return receipt_; }  // DownloadFileName, DocBlockCount
    const UpdateSettings& FormStorage1() const { return settings_; }
    // The Downloads folder (UTF-8 path).
    const std::string& downloadsFolder() const { return store_.folder(); }

    // The memo's lines (Windows-1252), as added since it was last cleared.
    std::vector<std::string> memoLines() const;
    const std::vector<std::string>& tabNames() const { return tabNames_; }
    std::string caption() const { return caption_; }

    // The release list currently shown, and the name line of each row of LBVersions.
    VersionLineList VersionLines;
    std::array<std::size_t, MaxEntryRows> EntryLineTable{};

public slots:
    void FormActivate();
    void BCheckForUpdatesClick();
    void FetchVersionList();
    void BuildTabs();
    void TabsChange(int newTab);
    void FillEntryList(int tab);
    void LBVersionsClick();
    void BDownloadClick();
    void DownloadRequiredTool();
    void SpeedButton1Click();
    void FormClose();

public:
    void Ping1DnsLookupDone(int error, const std::string& address);
    bool HttpCli1DocBegin(const HttpDocument& doc);
    bool HttpCli1DocData(std::string_view block);
    void HttpCli1DocEnd();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Receiver;
    // Why the last GET failed although a document came.
    enum class StoreFault { None, UnsafeName, NotWritten, TooLarge };

    bool busy() const;
    bool userNameStored() const { return !settings_.HttpCli1_Username.empty(); }
    int selectedRow() const;
    // maxBytes not 0: a body larger than this is refused as it arrives (the request is aborted).
    HttpResult runGet(std::uintmax_t maxBytes = 0);
    // The memo lines that report a failed GET: the HTTP failure, or what kept the document from
    // being stored.
    std::vector<std::string> failureReport(const HttpResult& r) const;
    void loadStoredSettings();
    void addLine(const std::string& line);
    void addLines(const std::vector<std::string>& lines);
    void clearMemo();
    void setCaption(const std::string& text);
    std::string programFolderText() const;

    AppContext& ctx_;
    std::unique_ptr<Ui::FUpdate> ui_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<HostLookup> lookup_;
    std::unique_ptr<Receiver> receiver_;
    std::string programFolder_;  // UTF-8
    DownloadStore store_;
    DocumentReceipt receipt_;
    UpdateSettings settings_;
    std::string password_;        // the HTTP password, in memory only
    std::string storedPassword_;  // as read from the credential store
    std::string httpUrl_;         // the HTTP client's URL (Windows-1252)
    std::string httpDocName_;     // the HTTP client's document name
    std::string storeName_;       // the name in Downloads that the last document went to
    StoreFault storeFault_ = StoreFault::None;
    std::uintmax_t receiveLimit_ = 0;  // of the running GET; 0: none
    std::uintmax_t received_ = 0;      // body bytes of the running GET
    std::vector<std::string> tabNames_;
    int rowCount_ = 0;
    int memoLineCount_ = 0;
    bool doubleClickRelease_ = false;  // the next click of LBVersions is the release of a double click
    std::string caption_;
};

}  // namespace rq
