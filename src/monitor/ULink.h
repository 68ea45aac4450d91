// The channel viewer "Kommunikationskanäle": one digital and one analog entry of the main window's
// table of communication channels, chosen from two lists of channel numbers.
#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/AppContext.h"
#include "monitor/PlcSignals.h"

class QComboBox;

namespace Ui {
class FLink;
}

namespace rq {

class TFLink : public QDialog {
    Q_OBJECT
public:
    explicit TFLink(AppContext& ctx, QWidget* parent = nullptr);
    ~TFLink() override;

    Ui::FLink& ui() { return *ui_; }
    const LinkViewer& viewer() const { return viewer_; }

    // The channel numbers (decimal texts, sorted) that the two lists offer.
    std::vector<std::string> StrListDIG;
    std::vector<std::string> StrListAN;
    void ClearChannelLists();

    // Shows the viewer without taking the focus from owner; a modal owner does not block it.
    void ShowBeside(QWidget* owner);

    void FormActivate();
    void CBAdresseDIGClick();
    void CBAdresseANClick();
    void ShowDigitalChannel();
    void ShowAnalogChannel();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    const LinkChannelTable& table() const;
    void showViewer();
    void showChannel(QComboBox& list, bool (LinkViewer::*show)(const LinkChannelTable&, std::string_view));

    AppContext& ctx_;
    std::unique_ptr<Ui::FLink> ui_;
    LinkViewer viewer_;
};

}  // namespace rq
